#pragma once

#include "CreateDatabaseDialog.h"

#include <QStringList>

class QComboBox;

// The Firebird character set table as "set=collation" pairs, made anew by each FormCreate.
extern QStringList ListaCharsetsFb;

// The administrator password the Firebird dialog starts with. It is a setting kept in the
// desktop's secret store, never in the settings file or the program: until one is saved
// there, it is the server family's factory password. Never raises.
QString firebirdAdministratorPassword();
// Saves it in the secret store; false when no store took it (then nothing is kept).
bool setFirebirdAdministratorPassword(const QString &password);

// Creates a Firebird or InterBase database, through `ConexaoAuxiliar` (which the opener makes
// ready and frees afterwards) for the protocols "firebird-2.5" and "firebirdd-2.5", through
// the client library's create call for the others; both reach the host and port the dialog
// shows. Registers the new database as a saved connection when asked. Accepted: created.
class TfCriarBancoFbIb : public CreateDatabaseDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoFbIb(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow() override;
    void cbCharsetChange();
    void BitBtn1Click();

    QLabel *Label13 = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *edNome = nullptr;
    QPushButton *btProcurar = nullptr;
    QLabel *Label9 = nullptr;
    QComboBox *cbCharset = nullptr;
    QLabel *Label10 = nullptr;
    QComboBox *cbCollation = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *cbPagina = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *cbDialeto = nullptr;

private:
    void buildWindow();
    void createThroughConnection();
    void createThroughClient();
};
