-- The settings template: copied into the user's settings folder on first run.
-- The program never adds or removes rows of "configs": every key it uses must be here.

CREATE TABLE configs (
    grupo  TEXT NOT NULL,
    nome   TEXT NOT NULL,
    padrao TEXT,
    atual  TEXT,
    PRIMARY KEY (grupo, nome)
);

CREATE TABLE hosts (
    nome      TEXT,
    tipo      TEXT,
    host      TEXT,
    porta     TEXT,
    login     TEXT,
    senha     TEXT,
    charset   TEXT,
    collation TEXT,
    banco     TEXT,
    status    TEXT
);

-- English defaults; the language menu and the options dialog replace the regional ones.
INSERT INTO configs (grupo, nome, padrao, atual) VALUES
    ('opcoes_gerais', 'idioma_atual',    'ingles',             'ingles'),
    ('opcoes_gerais', 'simbolo_moeda',   '$',                  '$'),
    ('opcoes_gerais', 'formato_moeda',   '0',                  '0'),
    ('opcoes_gerais', 'simbolo_milhar',  ',',                  ','),
    ('opcoes_gerais', 'simbolo_decimal', '.',                  '.'),
    ('opcoes_gerais', 'casas_decimais',  '2',                  '2'),
    ('opcoes_gerais', 'sep_data',        '/',                  '/'),
    ('opcoes_gerais', 'sep_hora',        ':',                  ':'),
    ('opcoes_gerais', 'data_abr',        'm/d/yyyy',           'm/d/yyyy'),
    ('opcoes_gerais', 'data_ext',        'dddd, mmmm d, yyyy', 'dddd, mmmm d, yyyy'),
    ('opcoes_gerais', 'simb_am',         'AM',                 'AM'),
    ('opcoes_gerais', 'simb_pm',         'PM',                 'PM'),
    ('opcoes_gerais', 'hora_abr',        'h:nn ampm',          'h:nn ampm'),
    ('opcoes_gerais', 'hora_ext',        'h:nn:ss ampm',       'h:nn:ss ampm');

-- Where the new-version check asks; a settings file from before this row uses the same address.
INSERT INTO configs (grupo, nome, padrao, atual) VALUES
    ('opcoes_gerais', 'endereco_versao',
     'https://vexaadmin.org/9c41e07b5d2a8f3361b0c4e7a95d18f2063bc7ae',
     'https://vexaadmin.org/9c41e07b5d2a8f3361b0c4e7a95d18f2063bc7ae');
