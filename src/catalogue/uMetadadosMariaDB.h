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
