-- A small bookshop to explore the program with: ./run loads it into its local sandbox server
-- once. It has one of every kind of object the program lists, so each list, structure panel
-- and editor has something to show.

CREATE DATABASE IF NOT EXISTS bookshop
    CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
USE bookshop;

-- Tables ----------------------------------------------------------------------------------

CREATE TABLE publishers (
    id         INT UNSIGNED NOT NULL AUTO_INCREMENT,
    name       VARCHAR(120) NOT NULL COMMENT 'Trading name',
    country    CHAR(2)      NOT NULL DEFAULT 'GB' COMMENT 'ISO 3166 country code',
    website    VARCHAR(200) NULL,
    PRIMARY KEY (id),
    UNIQUE KEY uq_publishers_name (name)
) ENGINE=InnoDB COMMENT='Publishing houses';

CREATE TABLE authors (
    id         INT UNSIGNED NOT NULL AUTO_INCREMENT,
    first_name VARCHAR(60)  NOT NULL,
    last_name  VARCHAR(60)  NOT NULL,
    born       DATE         NULL,
    biography  TEXT         NULL,
    PRIMARY KEY (id),
    KEY ix_authors_name (last_name, first_name),
    FULLTEXT KEY ft_authors_biography (biography)
) ENGINE=InnoDB COMMENT='Writers of the books we sell';

CREATE TABLE books (
    id           INT UNSIGNED  NOT NULL AUTO_INCREMENT,
    isbn         CHAR(13)      NOT NULL COMMENT 'ISBN-13 without hyphens',
    title        VARCHAR(200)  NOT NULL,
    description  TEXT          NULL,
    author_id    INT UNSIGNED  NOT NULL,
    publisher_id INT UNSIGNED  NULL,
    published    YEAR          NULL,
    price        DECIMAL(8,2)  NOT NULL COMMENT 'Shelf price before tax',
    stock        SMALLINT      NOT NULL DEFAULT 0,
    format       ENUM('hardback','paperback','ebook') NOT NULL DEFAULT 'paperback',
    added_at     TIMESTAMP     NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (id),
    UNIQUE KEY uq_books_isbn (isbn),
    KEY ix_books_author (author_id),
    KEY ix_books_publisher (publisher_id),
    FULLTEXT KEY ft_books_text (title, description),
    CONSTRAINT fk_books_author FOREIGN KEY (author_id) REFERENCES authors (id)
        ON UPDATE CASCADE ON DELETE RESTRICT,
    CONSTRAINT fk_books_publisher FOREIGN KEY (publisher_id) REFERENCES publishers (id)
        ON UPDATE CASCADE ON DELETE SET NULL,
    CONSTRAINT ck_books_price CHECK (price >= 0)
) ENGINE=InnoDB COMMENT='The catalogue';

CREATE TABLE customers (
    id         INT UNSIGNED NOT NULL AUTO_INCREMENT,
    email      VARCHAR(190) NOT NULL,
    full_name  VARCHAR(120) NOT NULL,
    city       VARCHAR(80)  NULL,
    joined_on  DATE         NOT NULL,
    newsletter TINYINT(1)   NOT NULL DEFAULT 0 COMMENT '1 when the customer wants our letters',
    PRIMARY KEY (id),
    UNIQUE KEY uq_customers_email (email),
    KEY ix_customers_city (city)
) ENGINE=InnoDB COMMENT='People who buy from us';

CREATE TABLE orders (
    id          INT UNSIGNED NOT NULL AUTO_INCREMENT,
    customer_id INT UNSIGNED NOT NULL,
    ordered_at  DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
    status      ENUM('open','paid','shipped','cancelled') NOT NULL DEFAULT 'open',
    note        VARCHAR(255) NULL,
    PRIMARY KEY (id),
    KEY ix_orders_customer (customer_id, ordered_at),
    CONSTRAINT fk_orders_customer FOREIGN KEY (customer_id) REFERENCES customers (id)
        ON DELETE CASCADE
) ENGINE=InnoDB COMMENT='One row per order';

CREATE TABLE order_items (
    order_id   INT UNSIGNED     NOT NULL,
    book_id    INT UNSIGNED     NOT NULL,
    quantity   SMALLINT UNSIGNED NOT NULL DEFAULT 1,
    unit_price DECIMAL(8,2)     NOT NULL COMMENT 'Price when ordered; set by a trigger',
    PRIMARY KEY (order_id, book_id),
    KEY ix_order_items_book (book_id),
    CONSTRAINT fk_order_items_order FOREIGN KEY (order_id) REFERENCES orders (id)
        ON DELETE CASCADE,
    CONSTRAINT fk_order_items_book FOREIGN KEY (book_id) REFERENCES books (id)
) ENGINE=InnoDB COMMENT='Lines of an order';

-- Written only by triggers; Aria keeps it crash-safe without transactions.
CREATE TABLE price_history (
    id         BIGINT UNSIGNED NOT NULL AUTO_INCREMENT,
    book_id    INT UNSIGNED    NOT NULL,
    old_price  DECIMAL(8,2)    NOT NULL,
    new_price  DECIMAL(8,2)    NOT NULL,
    changed_at DATETIME        NOT NULL DEFAULT CURRENT_TIMESTAMP,
    changed_by VARCHAR(190)    NOT NULL,
    PRIMARY KEY (id),
    KEY ix_price_history_book (book_id)
) ENGINE=Aria COMMENT='Every change of a book price';

CREATE TABLE sales_archive (
    year       SMALLINT      NOT NULL,
    month      TINYINT       NOT NULL,
    books_sold INT           NOT NULL,
    revenue    DECIMAL(12,2) NOT NULL,
    PRIMARY KEY (year, month)
) ENGINE=MyISAM COMMENT='Monthly totals, filled by an event';

CREATE TABLE exchange_rates (
    currency CHAR(3)       NOT NULL,
    rate     DECIMAL(10,6) NOT NULL COMMENT 'Units per pound sterling',
    PRIMARY KEY (currency)
) ENGINE=MEMORY COMMENT='Rates for the day; gone when the server restarts';

CREATE TABLE page_views (
    id          INT UNSIGNED NOT NULL,
    book_id     INT UNSIGNED NOT NULL,
    customer_id INT UNSIGNED NULL COMMENT 'NULL for visitors who did not sign in',
    viewed_at   DATETIME     NOT NULL,
    seconds     SMALLINT UNSIGNED NOT NULL,
    referrer    VARCHAR(100) NULL,
    PRIMARY KEY (id),
    KEY ix_page_views_book (book_id, viewed_at),
    KEY ix_page_views_time (viewed_at)
) ENGINE=InnoDB COMMENT='Shop web site visits: many rows, for paging and sorting';

-- Data ------------------------------------------------------------------------------------

INSERT INTO publishers (name, country, website) VALUES
    ('Harbour Lane Press', 'GB', 'https://harbourlane.example'),
    ('Northwind Books', 'US', 'https://northwind.example'),
    ('Editora Maré', 'BR', NULL),
    ('Kleiner Verlag', 'DE', 'https://kleiner.example');

INSERT INTO authors (first_name, last_name, born, biography) VALUES
    ('Ada', 'Brennan', '1961-03-14', 'Writes sea stories set on the Irish coast.'),
    ('Tomás', 'Quintela', '1975-11-02', 'Poet and translator from Porto.'),
    ('Mei', 'Nakamura', '1983-07-21', 'Science writer; explains databases to children.'),
    ('Jonas', 'Keller', NULL, 'Crime novels in small Alpine towns.'),
    ('Grace', 'Okafor', '1990-01-09', 'Short stories about cities at night.');

INSERT INTO books (isbn, title, description, author_id, publisher_id, published, price, stock,
                   format) VALUES
    ('9780000000017', 'The Lighthouse Keeper''s Ledger', 'A keeper counts ships and secrets.',
     1, 1, 2012, 12.99, 14, 'paperback'),
    ('9780000000024', 'Salt and Slate', 'Three generations of a fishing family.',
     1, 1, 2018, 18.50, 6, 'hardback'),
    ('9780000000031', 'Rio Abaixo', 'Poems of the Douro, with English translations.',
     2, 3, 2009, 9.90, 3, 'paperback'),
    ('9780000000048', 'Tables, Rows and Robots', 'How databases remember things.',
     3, 2, 2021, 15.00, 25, 'paperback'),
    ('9780000000055', 'Indexes for Beginners', 'Why some searches are fast.',
     3, 2, 2023, 7.99, 0, 'ebook'),
    ('9780000000062', 'Snow on the Station Roof', 'An inspector, a blizzard, a missing train.',
     4, 4, 2016, 11.25, 9, 'paperback'),
    ('9780000000079', 'After the Last Bus', 'Stories of Lagos and London after midnight.',
     5, NULL, 2022, 13.40, 12, 'paperback');

INSERT INTO customers (email, full_name, city, joined_on, newsletter) VALUES
    ('lena@example.org', 'Lena Fischer', 'Leeds', '2021-04-01', 1),
    ('rui@example.org', 'Rui Matos', 'Porto', '2022-09-15', 0),
    ('amara@example.org', 'Amara Eze', 'London', '2023-01-20', 1),
    ('sam@example.org', 'Sam O''Neill', 'Cork', '2023-06-30', 0);

INSERT INTO exchange_rates (currency, rate) VALUES
    ('GBP', 1.000000), ('EUR', 1.170000), ('USD', 1.270000), ('BRL', 6.300000);

INSERT INTO sales_archive (year, month, books_sold, revenue) VALUES
    (2024, 1, 41, 512.30), (2024, 2, 38, 470.10), (2024, 3, 55, 699.85);

-- 100,000 generated visits, spread over about a year.
INSERT INTO page_views (id, book_id, customer_id, viewed_at, seconds, referrer)
SELECT seq,
       1 + seq % 7,
       IF(seq % 3 = 0, NULL, 1 + seq % 4),
       '2024-01-01 00:00:00' + INTERVAL (seq * 317) SECOND,
       5 + (seq * 7919) % 600,
       ELT(1 + seq % 5, 'search', 'newsletter', NULL, 'social', 'direct')
FROM seq_1_to_100000;

-- Functions and procedures -----------------------------------------------------------------

DELIMITER ;;

CREATE FUNCTION price_with_tax(net DECIMAL(8,2), tax_percent DECIMAL(5,2))
RETURNS DECIMAL(8,2)
DETERMINISTIC
COMMENT 'Shelf price plus tax, rounded to pence'
BEGIN
    RETURN ROUND(net * (1 + tax_percent / 100), 2);
END;;

CREATE FUNCTION customer_order_count(customer INT UNSIGNED)
RETURNS INT
READS SQL DATA
COMMENT 'Orders a customer has placed, cancelled ones excluded'
BEGIN
    DECLARE total INT;
    SELECT COUNT(*) INTO total FROM orders
     WHERE customer_id = customer AND status <> 'cancelled';
    RETURN total;
END;;

CREATE PROCEDURE place_order(IN customer INT UNSIGNED, IN book INT UNSIGNED,
                             IN copies SMALLINT UNSIGNED, OUT new_order INT UNSIGNED)
MODIFIES SQL DATA
COMMENT 'Opens an order for one book; the triggers price it and take it from stock'
BEGIN
    DECLARE EXIT HANDLER FOR SQLEXCEPTION
    BEGIN
        ROLLBACK;
        RESIGNAL;
    END;
    START TRANSACTION;
    INSERT INTO orders (customer_id) VALUES (customer);
    SET new_order = LAST_INSERT_ID();
    INSERT INTO order_items (order_id, book_id, quantity) VALUES (new_order, book, copies);
    COMMIT;
END;;

CREATE PROCEDURE restock(IN book INT UNSIGNED, IN copies SMALLINT)
MODIFIES SQL DATA
COMMENT 'Adds delivered copies to the stock of a book'
BEGIN
    UPDATE books SET stock = stock + copies WHERE id = book;
END;;

CREATE PROCEDURE best_sellers(IN how_many INT)
READS SQL DATA
COMMENT 'The most ordered books, most first'
BEGIN
    SELECT b.title, SUM(i.quantity) AS copies
      FROM order_items i JOIN books b ON b.id = i.book_id
     GROUP BY b.id, b.title
     ORDER BY copies DESC
     LIMIT how_many;
END;;

-- Triggers ----------------------------------------------------------------------------------

-- An order line always carries the price of the day, whatever the client sent.
CREATE TRIGGER order_items_price BEFORE INSERT ON order_items FOR EACH ROW
BEGIN
    SET NEW.unit_price = (SELECT price FROM books WHERE id = NEW.book_id);
END;;

CREATE TRIGGER order_items_stock AFTER INSERT ON order_items FOR EACH ROW
BEGIN
    UPDATE books SET stock = stock - NEW.quantity WHERE id = NEW.book_id;
END;;

CREATE TRIGGER books_price_history AFTER UPDATE ON books FOR EACH ROW
BEGIN
    IF NEW.price <> OLD.price THEN
        INSERT INTO price_history (book_id, old_price, new_price, changed_by)
        VALUES (NEW.id, OLD.price, NEW.price, CURRENT_USER());
    END IF;
END;;

-- Events ------------------------------------------------------------------------------------

CREATE EVENT archive_monthly_sales
ON SCHEDULE EVERY 1 DAY STARTS CURRENT_DATE + INTERVAL 1 DAY + INTERVAL 2 HOUR
ON COMPLETION PRESERVE
ENABLE
COMMENT 'Keeps the monthly totals of the current month up to date'
DO
BEGIN
    REPLACE INTO sales_archive (year, month, books_sold, revenue)
    SELECT YEAR(o.ordered_at), MONTH(o.ordered_at), SUM(i.quantity),
           SUM(i.quantity * i.unit_price)
      FROM orders o JOIN order_items i ON i.order_id = o.id
     WHERE o.status <> 'cancelled'
       AND o.ordered_at >= DATE_FORMAT(CURRENT_DATE, '%Y-%m-01')
     GROUP BY YEAR(o.ordered_at), MONTH(o.ordered_at);
END;;

DELIMITER ;

CREATE EVENT purge_price_history
ON SCHEDULE EVERY 1 WEEK
ON COMPLETION PRESERVE
DISABLE
COMMENT 'Forgets price changes older than two years (switched off)'
DO DELETE FROM price_history WHERE changed_at < NOW() - INTERVAL 2 YEAR;

-- Views -------------------------------------------------------------------------------------

CREATE VIEW catalogue AS
SELECT b.id, b.isbn, b.title, CONCAT(a.first_name, ' ', a.last_name) AS author,
       p.name AS publisher, b.published, b.price, price_with_tax(b.price, 20) AS price_incl_tax,
       b.stock, b.format
  FROM books b
  JOIN authors a ON a.id = b.author_id
  LEFT JOIN publishers p ON p.id = b.publisher_id;

CREATE VIEW customer_totals AS
SELECT c.id, c.full_name, c.city, COUNT(DISTINCT o.id) AS orders,
       COALESCE(SUM(i.quantity * i.unit_price), 0) AS spent
  FROM customers c
  LEFT JOIN orders o ON o.customer_id = c.id AND o.status <> 'cancelled'
  LEFT JOIN order_items i ON i.order_id = o.id
 GROUP BY c.id, c.full_name, c.city;

-- A few orders placed the way the shop does it, so the triggers have done their work.
CALL place_order(1, 1, 2, @order_id);
CALL place_order(1, 4, 1, @order_id);
CALL place_order(3, 7, 1, @order_id);
CALL place_order(2, 3, 1, @order_id);
UPDATE orders SET status = 'shipped' WHERE id IN (1, 2);
UPDATE books SET price = 13.49 WHERE id = 1;

-- Accounts ----------------------------------------------------------------------------------
-- Accounts to look at and edit in the users list. They are locked and have no password:
-- nobody logs in with them until someone gives them one.

CREATE USER 'shop_manager'@'localhost' ACCOUNT LOCK;
GRANT ALL PRIVILEGES ON bookshop.* TO 'shop_manager'@'localhost' WITH GRANT OPTION;

CREATE USER 'shop_clerk'@'%' ACCOUNT LOCK;
GRANT SELECT, INSERT, UPDATE ON bookshop.orders TO 'shop_clerk'@'%';
GRANT SELECT, INSERT, UPDATE ON bookshop.order_items TO 'shop_clerk'@'%';
GRANT SELECT ON bookshop.books TO 'shop_clerk'@'%';
GRANT UPDATE (stock) ON bookshop.books TO 'shop_clerk'@'%';
GRANT EXECUTE ON PROCEDURE bookshop.place_order TO 'shop_clerk'@'%';

CREATE USER 'shop_reporting'@'%' ACCOUNT LOCK;
GRANT SELECT ON bookshop.catalogue TO 'shop_reporting'@'%';
GRANT SELECT ON bookshop.customer_totals TO 'shop_reporting'@'%';
GRANT SELECT (full_name, city) ON bookshop.customers TO 'shop_reporting'@'%';

CREATE USER 'shop_backup'@'127.0.0.1' ACCOUNT LOCK;
GRANT SELECT, LOCK TABLES, SHOW VIEW, EVENT, TRIGGER ON bookshop.* TO 'shop_backup'@'127.0.0.1';
