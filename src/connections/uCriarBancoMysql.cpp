#include "uCriarBancoMysql.h"

#include "BannerDialog.h"
#include "DatabaseStatements.h"
#include "SavedConnections.h"
#include "uConectar.h"
#include "uCriarBancoFirebirdInterbase.h"
#include "uCriarBancoPostgresql.h"
#include "uCriarBancoSqlite.h"

#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

} // namespace

TfCriarBancoMysql::TfCriarBancoMysql(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fCriarBancoMysql"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    buildWindow();
    FormCreate();
}

void TfCriarBancoMysql::buildWindow()
{
    QVBoxLayout *body = bannerDialogBody(this, Image3, "Image3");
    addBannerHeader(this, body, Label2, "Label2", Label13, "Label13");
    Label1 = named(new QLabel(this), "Label1");
    Label1->setWordWrap(true);
    body->addWidget(Label1);
    body->addSpacing(6);

    auto *fields = new QFormLayout;
    auto field
        = [&](QLabel *&label, const char *labelName, QLineEdit *&edit, const char *editName) {
              label = named(new QLabel(this), labelName);
              edit = named(new QLineEdit(this), editName);
              fields->addRow(label, edit);
          };
    field(Label10, "Label10", edNome, "edNome");
    field(Label4, "Label4", edHost, "edHost");
    field(Label7, "Label7", edPorta, "edPorta");
    field(Label5, "Label5", edLogin, "edLogin");
    field(Label6, "Label6", edSenha, "edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    edHost->setText(QStringLiteral("localhost"));
    edPorta->setText(QStringLiteral("3306"));
    edLogin->setText(QStringLiteral("root"));
    auto list = [&](QLabel *&label, const char *labelName, QComboBox *&box, const char *boxName) {
        label = named(new QLabel(this), labelName);
        box = named(new QComboBox(this), boxName);
        box->setMaxVisibleItems(20);
        fields->addRow(label, box);
    };
    list(Label11, "Label11", cbCharset, "cbCharset");
    list(Label12, "Label12", cbCollation, "cbCollation");
    CheckBox1 = named(new QCheckBox(this), "CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox2 = named(new QCheckBox(this), "CheckBox2");
    CheckBox2->setChecked(true);
    fields->addRow(QString(), CheckBox1);
    fields->addRow(QString(), CheckBox2);
    body->addLayout(fields);
    body->addStretch(1);

    auto *bar = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(this), "BitBtn1");
    BitBtn2 = named(new QPushButton(this), "BitBtn2");
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    bar->addStretch(1);
    bar->addWidget(BitBtn1);
    bar->addWidget(BitBtn2);
    body->addLayout(bar);

    connect(cbCharset, &QComboBox::currentIndexChanged, this, [this] { cbCharsetChange(); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Change(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // A refused connect or statement goes to the application's handler; the dialog
        // stays open with what was typed.
        try {
            BitBtn1Click();
        } catch (...) {
            VexaApplication::handleException(this, std::current_exception());
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, &TfCriarBancoMysql::BitBtn2Click);
}

void TfCriarBancoMysql::FormCreate()
{
    setWindowTitle(textOf("dcmdb_titulo"));
    Label2->setText(textOf("dcmdb_l1"));
    Label13->setText(textOf("dcmdb_l2"));
    Label1->setText(textOf("dcmdb_l3") + QStringLiteral("\r\n\r\n") + textOf("dcmdb_l4"));
    Label10->setText(textOf("dcmdb_l5"));
    Label4->setText(QStringLiteral("Host"));
    Label7->setText(textOf("dcmdb_l6"));
    Label5->setText(textOf("dcmdb_l7"));
    Label6->setText(textOf("dcmdb_l8"));
    Label11->setText(textOf("dcmdb_l9"));
    Label12->setText(textOf("dcmdb_l10"));
    CheckBox2->setText(textOf("dcmdb_l11"));
    CheckBox1->setText(textOf("dcmdb_l12"));
    BitBtn1->setText(textOf("dcmdb_b1"));
    BitBtn2->setText(textOf("dcmdb_b2"));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (dm)
        Image3->setPixmap(dm->imgVbanner.picture(0));
    {
        // The collation box stays empty until the character set changes.
        const QSignalBlocker quiet(cbCharset);
        for (const CharacterSetCollations &entry : characterSetTable())
            cbCharset->addItem(QString::fromUtf16(entry.charset));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        cbCharset->setCurrentIndex(0);
    }
}

void TfCriarBancoMysql::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfCriarBancoMysql::FormShow()
{
    edNome->setFocus();
}

void TfCriarBancoMysql::cbCharsetChange()
{
    cbCollation->clear();
    cbCollation->addItem(QString());
    cbCollation->addItems(collationsOf(cbCharset->currentText()));
    cbCollation->setCurrentIndex(-1);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfCriarBancoMysql::CheckBox1Change()
{
    if (!CheckBox1->isChecked())
        CheckBox2->setChecked(false);
    CheckBox2->setEnabled(CheckBox1->isChecked());
}

void TfCriarBancoMysql::BitBtn1Click()
{
    if (edNome->text().trimmed().isEmpty()) {
        Dialogs::messageBox(u"dcmdb_c1", u"mensagem", QMessageBox::Information);
        return;
    }
    edPorta->setText(normalisedPort(edPorta->text()));
    Connection &server = *ConexaoAuxiliar;
    server.disconnect();
    server.setHostName(edHost->text());
    server.setUser(edLogin->text());
    server.setPassword(edSenha->text());
    server.setPort(edPorta->text().toInt());
    server.setDatabase(QStringLiteral("information_schema"));
    waitForServer(server, [&server] { server.connect(); });

    const QString statement = createDatabaseStatement(
        server, edNome->text(), cbCharset->currentText(), cbCollation->currentText());
    if (waitForResult(server, [&server, &statement] { return server.executeDirect(statement); })
        < 0) {
        Dialogs::messageBox(u"dcmdb_c2", u"erro", QMessageBox::Critical);
        return;
    }
    Dialogs::messageBox(u"dcmdb_c3", u"mensagem", QMessageBox::Information);
    if (CheckBox1->isChecked())
        registerConnection();
    done(QDialog::Accepted);
}

void TfCriarBancoMysql::registerConnection()
{
    if (!dm)
        return;
    const QString database = edNome->text().trimmed();
    const bool sessionOnly = registerCreatedDatabase(*dm->tbHosts, *dm->dbVexaAdmin,
        { TipoConexao, database + u'@' + edHost->text(), edHost->text(), edPorta->text(),
            edLogin->text(), CheckBox2->isChecked() ? edSenha->text() : QString(),
            cbCharset->currentText(), cbCollation->currentText(), database },
        true);
    if (sessionOnly)
        Dialogs::messageBox(u"dcmdb_senha_sessao", u"atencao", QMessageBox::Warning);
}

void TfCriarBancoMysql::BitBtn2Click()
{
    done(QDialog::Rejected);
}

void openCreateDatabaseDialog(const QString &connectionType)
{
    if (connectionType.contains(u"MySQL")) {
        TfCriarBancoMysql dialog;
        Dialogs::execDialog(dialog);
    } else if (connectionType.contains(u"PostgreSQL")) {
        TfCriarBancoPostgresql dialog;
        dialog.TipoServidor = connectionType;
        Dialogs::execDialog(dialog);
    } else if (connectionType.contains(u"Firebird") || connectionType.contains(u"Interbase")) {
        TfCriarBancoFbIb dialog;
        Dialogs::execDialog(dialog);
    } else if (connectionType.contains(u"SQLite")) {
        TfCriarBancoSqlite dialog;
        Dialogs::execDialog(dialog);
    }
}
