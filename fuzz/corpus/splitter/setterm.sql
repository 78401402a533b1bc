SET TERM ^ ;
select :nome, ? from t where a = :a ^
SET TERM ; ^
select 1;
/* open comment