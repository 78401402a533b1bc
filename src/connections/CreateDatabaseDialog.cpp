/*
 * The shared base of the engine create-database dialogs. It builds their banner frame, welcome
 * text, server fields, register checks and button bar, and saves a new database as a saved
 * connection. Each engine's dialog calls buildFrame, addWelcome, addServerFields,
 * addRegisterChecks and addButtons while it builds itself, which sets the widget members here.
 * showEvent calls the engine's FormShow once, on the first show only.
 */
#include "CreateDatabaseDialog.h"

#include "BannerDialog.h"
#include "SavedConnections.h"

#include "core/ErrorHandler.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

CreateDatabaseDialog::CreateDatabaseDialog(const char *objectName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    // Asks for a title bar and a system menu on a dialog window.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
}

void CreateDatabaseDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A later show of the same dialog leaves the focus where the user left it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void CreateDatabaseDialog::CheckBox1Change()
{
    // Without the password check there is nothing to keep in step.
    if (!CheckBox2)
        return;
    // Unchecking "register" clears and disables "save the password". Checking it again re-enables
    // the password box but leaves it off.
    if (!CheckBox1->isChecked())
        CheckBox2->setChecked(false);
    CheckBox2->setEnabled(CheckBox1->isChecked());
}

void CreateDatabaseDialog::BitBtn2Click()
{
    done(QDialog::Rejected);
}

QVBoxLayout *CreateDatabaseDialog::buildFrame(QLabel *&subtitle, const char *subtitleName,
    const QString &titleText, const QString &subtitleText)
{
    QVBoxLayout *body = bannerDialogBody(this, Image3, "Image3");
    addBannerHeader(this, body, Label2, "Label2", subtitle, subtitleName, titleText, subtitleText);
    // Without a data module the banner stays without a picture.
    if (dm)
        Image3->setPixmap(dm->imgVbanner.picture(0));
    return body;
}

void CreateDatabaseDialog::addWelcome(QWidget *parent, QVBoxLayout *body, const QString &text)
{
    Label1 = named(new QLabel(text, parent), "Label1");
    Label1->setWordWrap(true);
    body->addWidget(Label1);
    body->addSpacing(6);
}

void CreateDatabaseDialog::addServerFields(
    QWidget *parent, QFormLayout *form, const ServerFields &fields)
{
    auto field = [&](QLabel *&label, const char *labelName, const QString &caption,
                     QLineEdit *&edit, const char *editName) {
        label = named(new QLabel(caption, parent), labelName);
        edit = named(new QLineEdit(parent), editName);
        form->addRow(label, edit);
    };
    // Exactly one of the two port calls runs, so edPorta always exists. The order is host, port,
    // user, password when `portAfterHost`, and host, user, password, port otherwise.
    field(Label4, "Label4", fields.hostCaption, edHost, "edHost");
    if (fields.portAfterHost)
        field(Label7, "Label7", fields.portCaption, edPorta, "edPorta");
    field(Label5, "Label5", fields.loginCaption, edLogin, "edLogin");
    field(Label6, "Label6", fields.passwordCaption, edSenha, "edSenha");
    if (!fields.portAfterHost)
        field(Label7, "Label7", fields.portCaption, edPorta, "edPorta");
    edHost->setText(QStringLiteral("localhost"));
    edLogin->setText(fields.login);
    edSenha->setEchoMode(QLineEdit::Password);
    edPorta->setText(fields.port);
}

void CreateDatabaseDialog::addRegisterChecks(QWidget *parent, QFormLayout *form,
    const QString &registerCaption, const std::optional<QString> &passwordCaption)
{
    CheckBox1 = named(new QCheckBox(registerCaption, parent), "CheckBox1");
    CheckBox1->setChecked(true);
    form->addRow(QString(), CheckBox1);
    if (!passwordCaption)
        return;
    CheckBox2 = named(new QCheckBox(*passwordCaption, parent), "CheckBox2");
    CheckBox2->setChecked(true);
    form->addRow(QString(), CheckBox2);
    // Connected only when the password check exists, since CheckBox1Change works on the pair.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Change(); });
}

void CreateDatabaseDialog::addButtons(QVBoxLayout *body, const QString &createCaption,
    const QString &cancelCaption, std::function<void()> create, const QList<QPushButton *> &before)
{
    auto *bar = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(createCaption, this), "BitBtn1");
    BitBtn2 = named(new QPushButton(cancelCaption, this), "BitBtn2");
    bar->addStretch(1);
    for (QPushButton *button : before) {
        // No button becomes auto-default, so pressing Enter in a field does not trigger create.
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    for (QPushButton *button : { BitBtn1, BitBtn2 }) {
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    body->addLayout(bar);
    // Any exception from `create` goes to the application's handler, and the dialog stays open.
    connect(BitBtn1, &QPushButton::clicked, this, [this, create = std::move(create)] {
        try {
            create();
        } catch (...) {
            VexaApplication::handleException(this, std::current_exception());
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, &CreateDatabaseDialog::BitBtn2Click);
}

void CreateDatabaseDialog::registerNewDatabase(
    const QString &name, const QString &charset, const QString &collation, const QString &database)
{
    if (!dm)
        return;
    // A missing or unchecked password box saves an empty password.
    const bool keepsPassword = CheckBox2 && CheckBox2->isChecked();
    const bool sessionOnly = registerCreatedDatabase(*dm->tbHosts, *dm->dbVexaAdmin,
        { TipoConexao, name, edHost->text(), edPorta->text(), edLogin->text(),
            keepsPassword ? edSenha->text() : QString(), charset, collation, database },
        true);
    // A true result means the password could be kept for this run only, and the user is warned of
    // it.
    if (sessionOnly)
        Dialogs::messageBox(u"dcmdb_senha_sessao", u"atencao", QMessageBox::Warning);
}
