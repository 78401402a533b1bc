#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class DataGrid;
class Dataset;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The editable database box: it asks for its items each time it drops down.
class DropDownComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};

// The connection manager: the saved connections (dm->tbHosts) with one of them in the fields,
// where the user edits, saves, deletes and tests connections, lists a server's databases and
// connects the program. Run modally; Accepted means `Conexao` is connected and the shared
// state is set, Rejected that no connection was made.
class TfConectar : public QDialog
{
    Q_OBJECT

public:
    explicit TfConectar(QWidget *parent = nullptr);
    ~TfConectar() override;

    void FormCreate();
    void FormShow();
    void Datasource1DataChange();
    void cbTipoChange();
    void DBGrid1DblClick();
    void btNovaClick();
    void btExcluirClick();
    void btSalvarClick();
    void btTestarClick();
    void cbBancoDropDown();
    void btConectarClick();
    void btCriarBancoClick();
    void btCancelarClick();

    QLabel *Image2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label2 = nullptr;
    DataGrid *DBGrid1 = nullptr;
    QPushButton *btNova = nullptr;
    QPushButton *btExcluir = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *edNome = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cbTipo = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edHost = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *edPorta = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edLogin = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *edSenha = nullptr;
    QLabel *Label8 = nullptr;
    QLineEdit *edCharset = nullptr;
    QLabel *Label9 = nullptr;
    DropDownComboBox *cbBanco = nullptr;
    QLineEdit *edBanco = nullptr; // a database file, with a browse button
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *btSalvar = nullptr;
    QPushButton *btTestar = nullptr;
    QPushButton *btConectar = nullptr;
    QPushButton *btCriarBanco = nullptr;
    QPushButton *btCancelar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool FormKeyDown(int key);
    void buildWindow();
    void showSavedColumns();
    bool isFileType() const;
    QString databaseForConnect() const;
    std::optional<QString> promptedPassword() const;
    void fillAuxiliaryConnection(const QString &password, const QString &database);
    void browseDatabaseFile();
    void moveToRow(int row);
    // Makes the row holding these values of savedFields current; false when none does.
    bool moveToSaved(const QStringList &saved);
    // Before the grid moves to another row: the shown connection's unsaved changes are
    // saved, dropped or kept (the grid then stays) as the user answers.
    bool DBGrid1LeaveRow(int row);
    // What the fields show, to tell whether the user changed the shown connection.
    QStringList shownFields() const;
    // Drops the row New appended and goes back to editing the saved ones.
    void discardNewRow();
    void connectFailed();

    QString m_edBancoFilter;
    bool m_shown = false;
    // Set while the window moves through the table itself: the fields follow once, at the end.
    bool m_quiet = false;
    QStringList m_loadedFields; // shownFields() as the row or New filled them
    // The table's own after-open handler, run before the grid's columns are set up again.
    std::function<void(Dataset &)> m_hostsAfterOpen;
};

// The window while it exists; null otherwise.
extern QPointer<TfConectar> fConectar;

// 'I' while a new connection is being entered (an appended, unsaved row in dm->tbHosts),
// 'E' otherwise.
extern char ModoConexao;

// The port field's rule: the text read as a whole decimal number, 0 when it is empty or not
// a number, written back as that number's text.
QString normalisedPort(const QString &text);

// A Firebird server's version text as the window shows it: when "Firebird" comes after the
// first character, the part from "Firebird" on, " - ", then the part before it.
QString reorderFirebirdVersion(const QString &version);

// How a Firebird server's version is asked of its service manager: host (blank for the local
// transport), port (0: the default), user, password. Throws SqlError when the service
// manager reports an error. The frame sets the client library's reader; tests may put
// another in its place. Without one, the ask fails.
using FirebirdVersionReader = std::function<QString(
    const QString &host, int port, const QString &user, const QString &password)>;
void setFirebirdVersionReader(FirebirdVersionReader reader);

// Opens the create-database dialog of a connection type (with `ConexaoAuxiliar` made ready).
// Set by the create-database dialogs; without one, the button opens nothing.
using CreateDatabaseDialogOpener = std::function<void(const QString &connectionType)>;
void setCreateDatabaseDialogOpener(CreateDatabaseDialogOpener opener);
