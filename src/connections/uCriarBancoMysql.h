#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Creates a database on a MariaDB/MySQL server through `ConexaoAuxiliar` (which the opener
// makes ready, with its protocol, and frees afterwards), and registers it as a saved
// connection when asked. Accepted: the database was created (and registered when asked).
class TfCriarBancoMysql : public QDialog
{
    Q_OBJECT

public:
    explicit TfCriarBancoMysql(QWidget *parent = nullptr);

    void FormCreate();
    void FormShow();
    // Offers the collations of the character set shown, after an empty entry, none chosen.
    void cbCharsetChange();
    void CheckBox1Change();
    void BitBtn1Click();
    void BitBtn2Click();

    QLabel *Image3 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *edNome = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *edHost = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *edPorta = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edLogin = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *edSenha = nullptr;
    QLabel *Label11 = nullptr;
    QComboBox *cbCharset = nullptr;
    QLabel *Label12 = nullptr;
    QComboBox *cbCollation = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void registerConnection();

    bool m_shown = false;
};

// The connection manager's create-database action: the dialog for a connection type, with
// its own defaults, on the `ConexaoAuxiliar` the manager made ready: MariaDB/MySQL, PostgreSQL
// (told the type) or SQLite by what the label contains; other types open nothing.
void openCreateDatabaseDialog(const QString &connectionType);
