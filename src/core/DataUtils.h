#pragma once

#include "platform/db/Result.h"

#include <QString>
#include <QStringList>

class Dataset;
class MemDataset;

// Copies every row of source into target by position (values kept as they are, NULLs
// included), replacing target's rows. rebuild: target first takes source's fields (names,
// types, sizes). A closed source leaves target closed and empty. Afterwards source stands
// past its last row and target on the last row copied. Bound views of both repaint once,
// also when a failure passes on to the caller.
void CopiaDataset(MemDataset &Destino, Dataset &Origem, bool Recriar);

// The current database's table names followed by its view names (from ListaTabelas and
// ListaVisoes), with no empty entry when either list is empty.
void CarregaTabelasVisoes(QStringList &lista);

// Points the shared SQL highlighter at the connected engine's dialect and the current
// database's tables and views, switched off meanwhile so the editors repaint once. Every
// window whose editor uses it calls this when it is shown.
void refreshSharedHighlighter();

// The columns of a table of the current database, in their order: names as they are, or
// (comTipos) "name :TYPE" with the name in lower case, e.g. "preco :DECIMAL(10,2)",
// "nome :VARCHAR(60)", "id :INT". The windows repaint while the server answers. Never fails:
// a missing table, a lost connection or one in use by another statement gives an empty or
// partial list.
void ListaCamposTabela(QStringList &lista, const QString &tabela, bool comTipos);

// One statement on `Conexao` through waitForServer: the windows repaint while the server
// answers, and a session in use refuses it (SqlError) before anything is sent. The whole
// first result, or the number of affected rows. Every failure throws SqlError.
ResultSet queryWaiting(const QString &sql);
qint64 executeWaiting(const QString &sql);
// Runs the lines of the shared script processor (ProcessadorScript) on its connection through
// waitForServer. Failures throw as ScriptProcessor::execute() throws them.
void executeProcessadorScript();
