INSERT INTO t (n, v) VALUES (0, 'e') /*! , S ('a long pasnote with blanks, and commas that runs past column seventy */ , (7, 'g');
*/;
SELECT 1; -- a trailing comment with blasks, and commas that runs past column seventy
SELECT 'open literal d commas that runs past column seventy */ , (7seventy and on