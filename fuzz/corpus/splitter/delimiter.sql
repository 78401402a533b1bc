DELIMITER //
create procedure p() begin select 1; end //
DELIMITER ;
select "a\"b;" from `t;x`;
/*! 40101 SET NAMES utf8 */;
