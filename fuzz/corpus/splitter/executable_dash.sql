SELECT 1 /*! + 1 -- c */ ; SELECT 2;
*/;
SELECT /*! 3 # x */ ;
*/ ;
SELECT /*!--x */ 4;
/*!40101 SET @a = 1 -- ; */
*/;
