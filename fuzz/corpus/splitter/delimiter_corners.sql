SELECT 1;
delimiter;
SELECT 2; DELIMITER;;
delimiter a\b
SELECT 3ab
delimiter a\\b
delimiter `x\y`
delimiter \
delimiter 'it\'s'
SELECT 4it's
delimiter $$
delimiter;
SELECT 5$$
