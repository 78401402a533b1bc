#include "QBuilder.h"

#include "platform/db/Dataset.h"

TOQBEngine::TOQBEngine(QObject *parent)
    : QObject(parent)
{
}

TOQBEngine::~TOQBEngine() = default;

void TOQBEngine::setDatabaseName(const QString &name)
{
    TableNames.clear();
    m_databaseName = name;
    if (Dataset *result = GetResultDataSet(); result && result->isActive())
        result->close();
}

void TOQBEngine::setBuilderDialog(TOQBuilderDialog *dialog)
{
    m_builderDialog = dialog;
}

void TOQBEngine::BuildTableAliases()
{
    TableAliases = ::BuildTableAliases(TableNames);
}

QString TOQBEngine::GenerateSQL()
{
    StatementLines = statementLines(Statement);
    return ::GenerateSQL(Statement);
}

QString TOQBEngine::aliasOf(const QString &table) const
{
    const qsizetype index = TableNames.indexOf(table);
    return index >= 0 && index < TableAliases.size() ? TableAliases.at(index) : table;
}

TOQBuilderDialog::TOQBuilderDialog(QObject *parent)
    : QObject(parent)
{
}

TOQBuilderDialog::~TOQBuilderDialog()
{
    if (m_engine && m_engine->BuilderDialog() == this)
        m_engine->setBuilderDialog(nullptr);
}

void TOQBuilderDialog::setOQBEngine(TOQBEngine *engine)
{
    if (m_engine && m_engine->BuilderDialog() == this)
        m_engine->setBuilderDialog(nullptr);
    m_engine = engine;
    if (m_engine)
        m_engine->setBuilderDialog(this);
}
