-- The picture database read by the splash window. The build draws the pictures and
-- stores them here as PNG bytes, by name.

CREATE TABLE imagens (
    nome   TEXT PRIMARY KEY,
    imagem BLOB
);
