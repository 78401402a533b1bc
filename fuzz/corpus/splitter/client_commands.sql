use other
SELECT 1 \g SELECT 2\G
\u other;
USE `o``d` x
SELECT 7 \u other
, 8;
charset latin1
SELECT 'a' \C utf8mb4
;
go
SELECT 3
go
;
SELECT 4 \c SELECT 5;
clear
print
SELECT 6 \p;
\d $$
CREATE PROCEDURE p() BEGIN SELECT 1; END$$
\d ;  SELECT 3;
SELECT 4; \d // SELECT 5 //
\d
delimiter ;
SELECT '\q', "\u x", `\c` -- \q
, \N /* \g */;
quit now;
SET sql_mode = 'NO_BACKSLASH_ESCAPES';
INSERT INTO t VALUES ('C:\');
SET sql_mode = DEFAULT;
INSERT INTO t VALUES ('e\'f;g');
SELECT 9 \q
source other.sql
