#pragma once

#include "CreateDatabaseDialog.h"

class QComboBox;

// Creates a database on a MariaDB/MySQL server through `ConexaoAuxiliar` (which the opener
// makes ready, with its protocol, and frees afterwards), and registers it as a saved
// connection when asked. Accepted: the database was created (and registered when asked).
class TfCriarBancoMysql : public CreateDatabaseDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoMysql(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow() override;
    // Offers the collations of the character set shown, after an empty entry, none chosen.
    void cbCharsetChange();
    void BitBtn1Click();

    QLabel *Label13 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *edNome = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *cbCharset = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *cbCollation = nullptr;

private:
    void buildWindow();
};

// The connection manager's create-database action: the dialog for a connection type, with
// its own defaults, on the `ConexaoAuxiliar` the manager made ready: MariaDB/MySQL, PostgreSQL
// (told the type) or SQLite by what the label contains; other types open nothing.
void openCreateDatabaseDialog(const QString &connectionType);
