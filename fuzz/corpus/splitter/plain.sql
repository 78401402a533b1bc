create table t (a int);
insert into t values (1, 'it''s; here');
-- a comment; with a delimiter
select 1 # another
;
