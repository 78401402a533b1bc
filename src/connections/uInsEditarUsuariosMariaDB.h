#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>

#include <memory>

class DataGrid;
class Dataset;
class MemDataset;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
struct AccountForm;
struct AccountStatement;

// Creates a server account or edits one: name, host, password, the global privileges, the
// resource limits and the SSL requirement, saved as account statements sent one by one.
// Accepted: the account on the server changed (every statement ran, or some did before one
// failed).
class TfInsEditarUsuariosMariaDB : public QDialog
{
    Q_OBJECT

public:
    explicit TfInsEditarUsuariosMariaDB(QWidget *parent = nullptr);
    ~TfInsEditarUsuariosMariaDB() override;

    void FormCreate();
    void FormShow();
    // Sends the save's statements one by one, without a transaction (the server commits
    // each), and stops at the first the server refuses, saying which took effect.
    void btSalvarClick();
    void btCancelarClick();
    // Ticks (or clears) every privilege of the list.
    void tickAllPrivileges(bool on);
    void btMarcarTodosClick();
    void FormClose();

    // Keeps only the privileges a server of these "mysql.user" columns has.
    void fitPrivilegesTo(const Dataset &users);
    // Shows an existing account: the row of the users list.
    void showAccount(const Dataset &users);

    // 'I' a new account, 'E' an existing one; set before showing.
    char Modo = 'I';
    // The values the dialog opened with, edit mode only: "nome", "host", "senha",
    // "max1".."max4", "ssl".
    QMap<QString, QString> ValoresOriginais;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    DataGrid *Grid1 = nullptr;
    std::unique_ptr<MemDataset> mPrivilegios;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *Label10 = nullptr;
    // Each limit edit steps with its own arrows (0 to 32000).
    QSpinBox *Edit5 = nullptr;
    QSpinBox *Edit6 = nullptr;
    QSpinBox *Edit7 = nullptr;
    QSpinBox *Edit8 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit9 = nullptr;
    QLineEdit *Edit10 = nullptr;
    QLineEdit *Edit11 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *btSalvar = nullptr;
    QPushButton *btMarcarTodos = nullptr; // ticks every privilege
    QPushButton *btCancelar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    enum class SaveOutcome { Saved, Partly, NotSent };
    void buildWindow();
    AccountForm form() const;
    SaveOutcome saveAccount(const QList<AccountStatement> &statements);

    bool m_shown = false;
};

// The dialog while it exists; null otherwise.
extern QPointer<TfInsEditarUsuariosMariaDB> fInsEditarUsuariosMariaDB;

// The users list's actions. Each returns whether the users list is to be read again.
// A new account; only on a MariaDB/MySQL connection.
bool runNewAccountEditor(const Dataset &users);
// The current account of the users list; nothing when the list is closed or empty.
bool runAccountEditor(const Dataset &users);
// Drops the accounts selected in the users grid in multi-select, or else the current one,
// after a question; nothing when the list is closed or empty.
bool dropSelectedAccounts(DataGrid &grid, Dataset &users);
