#pragma once

// The query builder's engine: the name lists the builder works with and the lists from which
// the statement is assembled. Everything that touches a database is left to a subclass.

#include "QueryStatement.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class Dataset;
class TOQBForm;
class TOQBuilderDialog;

class TOQBEngine : public QObject
{
    Q_OBJECT

public:
    explicit TOQBEngine(QObject *parent = nullptr);
    ~TOQBEngine() override;

    QString DatabaseName() const { return m_databaseName; }
    // Forgets the table names, stores the name and closes the result dataset.
    virtual void setDatabaseName(const QString &name);
    bool ShowSystemTables = false; // ask for system tables too when the list is read
    bool UseTableAliases = true;

    QStringList TableNames;
    QStringList TableAliases; // one per entry of TableNames
    QStringList FieldNames; // "*" and the columns of the last table asked for
    QStringList StatementLines;
    QBStatementLists Statement;

    TOQBuilderDialog *BuilderDialog() const { return m_builderDialog; }
    void setBuilderDialog(TOQBuilderDialog *dialog);

    virtual void AssignResultSQL(const QString &sql) = 0;
    virtual void BuildTableAliases();
    virtual void LoadTableNames() = 0;
    // Fills FieldNames; a failed read of the columns raises the database's error.
    virtual void LoadFieldNames(const QString &table) = 0;
    virtual bool ChooseDatabase() = 0;
    // The statement of Statement as text; StatementLines holds its lines.
    virtual QString GenerateSQL();
    virtual void ClearResultSQL() = 0;
    virtual Dataset *GetResultDataSet() = 0;
    virtual void OpenResult() = 0;
    virtual void CloseResult() = 0;

    // How the statement quotes names: the engine family of the database.
    virtual QString engineFamily() const { return QStringLiteral("mysql"); }

    // The alias of a table of TableNames (the name itself when it is not listed).
    QString aliasOf(const QString &table) const;

private:
    QString m_databaseName;
    QPointer<TOQBuilderDialog> m_builderDialog;
};

// The buttons the builder window may offer.
enum TOQBbutton {
    bSelectDBDialog = 0x1,
    bOpenDialog = 0x2,
    bSaveDialog = 0x4,
    bRunQuery = 0x8,
    bSaveResultsDialog = 0x10
};
using TOQBbuttons = int;

// What the rest of the program uses of the builder: an engine to work with, the buttons to
// offer, and the statement the user confirmed.
class TOQBuilderDialog : public QObject
{
    Q_OBJECT

public:
    explicit TOQBuilderDialog(QObject *parent = nullptr);
    ~TOQBuilderDialog() override;

    TOQBEngine *OQBEngine() const { return m_engine; }
    void setOQBEngine(TOQBEngine *engine);

    TOQBbuttons ShowButtons
        = bSelectDBDialog | bOpenDialog | bSaveDialog | bRunQuery | bSaveResultsDialog;
    QStringList ResultSQL;

    // Shows the builder window modally on the engine's database; true, with the statement in
    // ResultSQL, when the user accepted it. False at once without an engine or while the
    // window is open already.
    bool Execute();
    TOQBForm *BuilderForm() const; // the window while Execute runs

private:
    QPointer<TOQBEngine> m_engine;
    QPointer<TOQBForm> m_form;
};

// The builder's information box for a language key.
void showBuilderText(QAnyStringView key);
