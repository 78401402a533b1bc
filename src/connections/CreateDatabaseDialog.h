#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The create-database dialog of every engine: the banner frame with its title and subtitle,
// the welcome text, the server's fields, the "register after creating" and "save the password
// too" pair, the button bar, the one-time focus on first show and the registering of the new
// database as a saved connection. Each engine's dialog (TfCriarBancoMysql,
// TfCriarBancoPostgresql, TfCriarBancoFbIb, TfCriarBancoSqlite) adds only its own fields and
// its create step, building its window from the parts here.
class CreateDatabaseDialog : public QDialog
{
    Q_OBJECT

public:
    // Where the first show puts the focus.
    virtual void FormShow() = 0;
    // "Save the password too" only goes with "register after creating".
    void CheckBox1Change();
    // Cancel: the dialog ends rejected.
    void BitBtn2Click();

    QLabel *Image3 = nullptr; // the banner picture
    QLabel *Label2 = nullptr; // the title
    QLabel *Label1 = nullptr; // the welcome text
    // The server's fields; null in a dialog without a server (SQLite's).
    QLabel *Label4 = nullptr;
    QLineEdit *edHost = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *edLogin = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *edSenha = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *edPorta = nullptr;
    QCheckBox *CheckBox1 = nullptr; // register after creating
    QCheckBox *CheckBox2 = nullptr; // save the password too; null where nothing is saved
    QPushButton *BitBtn1 = nullptr; // create (or the step the dialog is at)
    QPushButton *BitBtn2 = nullptr; // cancel

protected:
    explicit CreateDatabaseDialog(const char *objectName, QWidget *parent);

    void showEvent(QShowEvent *event) override;

    // The banner on the left with the data module's picture, and beside it the title over the
    // subtitle (a label made here under `subtitleName`); returns the body the dialog fills.
    QVBoxLayout *buildFrame(QLabel *&subtitle, const char *subtitleName,
        const QString &titleText = {}, const QString &subtitleText = {});
    // The welcome text at the top of `body`, word-wrapped.
    void addWelcome(QWidget *parent, QVBoxLayout *body, const QString &text);

    // The server's fields (host, user, password, port: Label4..Label7) as rows of `form`, with
    // their captions and the engine's defaults; the port comes second when `portAfterHost`.
    struct ServerFields
    {
        QString login;
        QString port;
        QString hostCaption;
        QString loginCaption;
        QString passwordCaption;
        QString portCaption;
        bool portAfterHost = false;
    };
    void addServerFields(QWidget *parent, QFormLayout *form, const ServerFields &fields);

    // The "register after creating" check, and the "save the password too" one when a
    // `passwordCaption` is given, as rows of `form`, both on.
    void addRegisterChecks(QWidget *parent, QFormLayout *form, const QString &registerCaption,
        const std::optional<QString> &passwordCaption);

    // The bar at the bottom: `before` (the dialog's own buttons), BitBtn1 and BitBtn2, which
    // rejects the dialog. BitBtn1 runs `create`; a failure it raises goes to the application's
    // handler and the dialog stays open with what was typed.
    void addButtons(QVBoxLayout *body, const QString &createCaption, const QString &cancelCaption,
        std::function<void()> create, const QList<QPushButton *> &before = {});

    // Saves the new database as a connection of the type the manager shows, on the server the
    // fields name, the password only when CheckBox2 is on. The password never goes into the
    // settings file: where no secret store takes it, it is kept for this run only, and the
    // user is told so.
    void registerNewDatabase(const QString &name, const QString &charset, const QString &collation,
        const QString &database);

private:
    bool m_shown = false;
};
