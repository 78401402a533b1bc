SELECT 1;
\! ls
SELECT 2;
exit;
