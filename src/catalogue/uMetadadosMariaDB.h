#pragma once

// Readers of the MariaDB/MySQL catalogue. Each list reader runs one SELECT on `qrMetadados`,
// copies the rows into the main window's list dataset and fits the grid that shows it
// (titles from the language file, hidden and aligned columns, widths); the readers of
// tables, views, routines, triggers, events and collations also rebuild their name lists
// (`ListaTabelas` … `ListaColacoes`, see uDados.h).
//
// The tables, views, routines, triggers and events are those of the current database of
// `Conexao`; the name argument those readers take is not read. `CarregaBancos` uses its
// name to find the current database's row.
//
// No reader catches anything: a failing statement or copy throws (SqlError, DatasetError)
// to the caller. A name list keeps its previous text when the statement itself fails.
//
// grid may be null (no window, e.g. in a batch): the grid-fitting steps are then skipped.
//
// Preconditions: `Conexao` is connected and `qrMetadados` is attached to it.

// The pure text work behind the readers: the layout of view texts and wrapDefinitionText
// (the event pane); the CREATE TABLE parsers are in CreateTableParser.h.
#include "DefinitionText.h"

#include <QString>

class DataGrid;
class MemDataset;

// `ListaColacoes`: every collation name of the server, joined by commas.
void CarregaCollations();
// Every schema of the server into the dataset (fields SCHEMA_NAME, MARCADO); the row of
// banco gets MARCADO 1 and becomes current, and its 1-based number goes to
// `RegistroBancoAtual` (1, the first row, when banco is empty or unknown).
void CarregaBancos(DataGrid *grid, MemDataset *dataset, const QString &banco);
// Base tables, with `ListaTabelas`.
void CarregaTabelas(const QString &banco, DataGrid *grid, MemDataset *dataset);
// Views, with `ListaVisoes`.
void CarregaVisoes(const QString &banco, DataGrid *grid, MemDataset *dataset);
// Stored functions and procedures, with `ListaFuncoes` and `ListaProcedimentos`.
void CarregaRotinas(const QString &banco, DataGrid *grid, MemDataset *dataset);
// Triggers, with `ListaGatilhos`.
void CarregaGatilhos(const QString &banco, DataGrid *grid, MemDataset *dataset);
// Scheduled events, with `ListaEventos`.
void CarregaEventos(const QString &banco, DataGrid *grid, MemDataset *dataset);
// The server's accounts (mysql.user), without a name list.
void CarregaUsuarios(DataGrid *grid, MemDataset *dataset);

// The server monitor's lists. The process list and the global status come in with the
// server's own columns and names (the dataset's fields rebuilt, its filter kept) and the
// dataset on its first row; a failing statement throws.
void CarregaProcessos(MemDataset *dataset);
void CarregaStatusGlobal(MemDataset *dataset);
// The system variables, one row per session variable in the server's order: variavel,
// sessao and global (text fields of 250 characters; longer values are cut), global "NULL"
// where the server has no global value of that name; a global-only variable is not listed.
// Never raises: when a statement fails the list keeps what was read before it (nothing, or
// the session values) and the fields keep their names as titles; otherwise the titles come
// from the language file.
void CarregaVariaveis(MemDataset *dataset);

// ---------------------------------------------------------------------------------------
// Structure of a table or view.
//
// Keys and foreign keys are not queried: they are parsed out of the CREATE TABLE text
// (ObtemDDLTabela), whose lines may end in CR LF, LF or CR. The pure parsers behind these
// readers are in CreateTableParser.h. The column readers ask INFORMATION_SCHEMA.COLUMNS of
// the current database of `Conexao`. Nothing here catches: a failing statement throws to
// the caller.

// The table's columns into the dataset (fields nome_campo, tipo_campo, tamanho, decimal,
// collation, atributos, aceita_nulo, valor_padrao, extra, comentario, chave, privilegios;
// chave and privilegios hidden) and their names into `ListaCampos`. valor_padrao reads
// "NULL" for a column the definition text declares DEFAULT NULL. A blank table name gives
// an empty dataset of twelve Boolean fields and an empty `ListaCampos`.
// With a table name the dataset comes back with its controls suspended once: the caller
// resumes them (enableControls) right after the call.
void CarregaCamposTabela(const QString &ddl, const QString &tabela, MemDataset *dataset);
// A view's columns into the dataset (the fields above without extra) and fits the grid:
// titles, aceita_nulo as a check box (YES ticked, NO clear), chave and privilegios hidden.
// The database name is not read (the current database of `Conexao` is). A blank view name
// gives an empty dataset of eleven Boolean fields. grid may be null.
void CarregaCamposVisao(
    const QString &banco, const QString &visao, DataGrid *grid, MemDataset *dataset);
// Rebuilds the dataset with one row per key of the definition text: nome, indice_unico,
// campos, tipo_indice.
void CarregaChaves(const QString &ddl, MemDataset *dataset);
// Rebuilds the dataset with one row per foreign key of the definition text: nome, campos,
// tabela_ref, campos_ref, update_tipo, delete_tipo.
void CarregaChavesEstr(const QString &ddl, MemDataset *dataset);

// ---------------------------------------------------------------------------------------
// Definitions of objects of the current database, as SHOW CREATE gives them. Each runs on
// `qrMetadados` and leaves it closed. A blank name sends nothing. A name is sent quoted as
// an identifier, qualified with the database the window shows (shownDatabase()).

// Catches every failure inside and gives the empty text then.
QString ObtemDDLTabela(const QString &nome);
// The CREATE VIEW text laid out on several lines (LayoutViewDefinition).
// Catches every failure inside and gives the empty text then.
QString ObtemDDLView(const QString &nome);
// CREATE FUNCTION when tipo (upper-cased, trimmed) is "FUNCTION", else CREATE PROCEDURE.
// Catches every failure inside and gives the empty text then.
QString ObtemDDLRotina(const QString &nome, const QString &tipo);
// Catches every failure inside and gives the empty text then.
QString ObtemDDLGatilho(const QString &nome);
// Catches every failure inside and gives the empty text then.
QString ObtemDDLEvento(const QString &nome);

// The text with `escape` put before every occurrence of any of the four characters; an
// escaped CR, LF or NUL is written as r, n or 0.
QString EscapaCaracteres(
    const QString &texto, QChar escape, QChar c1, QChar c2, QChar c3, QChar c4);
// The text escaped for a string literal of the server `Conexao` is connected to, optionally
// in single quotes. Backslash escapes (\' \\ \r \n \0, and \% \_ with escapaCuringas)
// under the server's default mode; under NO_BACKSLASH_ESCAPES, where a backslash is an
// ordinary character, quotes are doubled instead and nothing else changes (the wildcards
// cannot be escaped by a backslash there).
QString EscapaStringSQL(const QString &texto, bool escapaCuringas, bool adicionaAspas);
// The same for a server known to run with (noBackslashEscapes) or without
// NO_BACKSLASH_ESCAPES; needs no connection.
QString EscapaStringSQL(
    const QString &texto, bool escapaCuringas, bool adicionaAspas, bool noBackslashEscapes);
