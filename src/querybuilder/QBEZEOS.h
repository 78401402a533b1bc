#pragma once

// The query builder's engine on the program's server connection.

#include "QBuilder.h"

#include <QPointer>

class Connection;
class Query;

class TOQBEngineZEOS : public TOQBEngine
{
    Q_OBJECT

public:
    explicit TOQBEngineZEOS(QObject *parent = nullptr);
    ~TOQBEngineZEOS() override;

    // The connection the builder reads names from and runs its statement on.
    Connection *connection() const { return m_connection; }
    void setConnection(Connection *connection);

    Query *ResultQuery() const { return m_resultQuery; }

    void AssignResultSQL(const QString &sql) override;
    // The tables and views of the connection's current database.
    void LoadTableNames() override;
    void LoadFieldNames(const QString &table) override;
    bool ChooseDatabase() override { return true; }
    void ClearResultSQL() override;
    Dataset *GetResultDataSet() override;
    void OpenResult() override;
    void CloseResult() override;
    QString engineFamily() const override;

private:
    Connection *m_connection = nullptr;
    Query *m_resultQuery = nullptr;
};
