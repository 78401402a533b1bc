INSERT INTO t (n, v) VALUES (5, 'e') /*! , (6, 'f') -- a note with blanks, and commas that runs past column seventy */ , (7, 'g');
*/;
SELECT 1; -- a trailing comment with blanks, and commas that runs past column seventy
SELECT 'open literal with blanks, and commas that runs past column seventy and on