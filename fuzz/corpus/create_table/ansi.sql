CREATE TABLE "q" (
  "a" int DEFAULT NULL,
  KEY "ix" ("a") COMMENT 'k'
)