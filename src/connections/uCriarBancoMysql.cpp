/*
 * Builds and runs the MariaDB/MySQL create-database window, and picks which create-database dialog
 * the connection manager opens. The window's captions come from the language texts in FormCreate.
 * BitBtn1Click reconnects `ConexaoAuxiliar` to the server with the entered host, user, password
 * and port, then executes a CREATE statement built from the name, character set and collation. On
 * success it may register the database as a saved connection, then closes as Accepted.
 */
#include "uCriarBancoMysql.h"

#include "BannerDialog.h"
#include "DatabaseStatements.h"
#include "uConectar.h"
#include "uCriarBancoFirebirdInterbase.h"
#include "uCriarBancoPostgresql.h"
#include "uCriarBancoSqlite.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LongStep.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfCriarBancoMysql::TfCriarBancoMysql(QWidget *parent)
    : CreateDatabaseDialog("fCriarBancoMysql", parent)
{
    buildWindow();
    FormCreate();
}

void TfCriarBancoMysql::buildWindow()
{
    // No captions are given here, because FormCreate sets every caption from the language texts.
    QVBoxLayout *body = buildFrame(Label13, "Label13");
    addWelcome(this, body, QString());

    auto *fields = new QFormLayout;
    Label10 = named(new QLabel(this), "Label10");
    edNome = named(new QLineEdit(this), "edNome");
    fields->addRow(Label10, edNome);
    // Defaults are user root and port 3306.
    addServerFields(this, fields,
        { QStringLiteral("root"), QStringLiteral("3306"), QStringLiteral("Host"), {}, {}, {},
            true });
    auto list = [&](QLabel *&label, const char *labelName, QComboBox *&box, const char *boxName) {
        label = named(new QLabel(this), labelName);
        box = named(new QComboBox(this), boxName);
        box->setMaxVisibleItems(20);
        fields->addRow(label, box);
    };
    list(Label11, "Label11", cbCharset, "cbCharset");
    list(Label12, "Label12", cbCollation, "cbCollation");
    addRegisterChecks(this, fields, QString(), QString());
    body->addLayout(fields);
    body->addStretch(1);
    addButtons(body, QString(), QString(), [this] { BitBtn1Click(); });

    connect(cbCharset, &QComboBox::currentIndexChanged, this, [this] { cbCharsetChange(); });
}

void TfCriarBancoMysql::FormCreate()
{
    setWindowTitle(textOf("dcmdb_titulo"));
    Label2->setText(textOf("dcmdb_l1"));
    Label13->setText(textOf("dcmdb_l2"));
    // The two texts are joined with a blank line between them.
    Label1->setText(textOf("dcmdb_l3") + QStringLiteral("\r\n\r\n") + textOf("dcmdb_l4"));
    Label10->setText(textOf("dcmdb_l5"));
    Label7->setText(textOf("dcmdb_l6"));
    Label5->setText(textOf("dcmdb_l7"));
    Label6->setText(textOf("dcmdb_l8"));
    Label11->setText(textOf("dcmdb_l9"));
    Label12->setText(textOf("dcmdb_l10"));
    CheckBox2->setText(textOf("dcmdb_l11"));
    CheckBox1->setText(textOf("dcmdb_l12"));
    BitBtn1->setText(textOf("dcmdb_b1"));
    BitBtn2->setText(textOf("dcmdb_b2"));
    repaintNow();
    {
        // The collation box stays empty until the character set changes.
        const QSignalBlocker quiet(cbCharset);
        // Signals are blocked while the box is filled and its first set is chosen, so the
        // collation list is only filled when the user changes the set.
        for (const CharacterSetCollations &entry : characterSetTable())
            cbCharset->addItem(QString::fromUtf16(entry.charset));
        repaintNow();
        cbCharset->setCurrentIndex(0);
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
    repaintNow();
}

void TfCriarBancoMysql::BitBtn1Click()
{
    if (edNome->text().trimmed().isEmpty()) {
        Dialogs::messageBox(u"dcmdb_c1", u"mensagem", QMessageBox::Information);
        return;
    }
    edPorta->setText(normalisedPort(edPorta->text()));
    Connection &server = *ConexaoAuxiliar;
    waitForServer(server, [](Session &session) { session.disconnect(); });
    server.setHostName(edHost->text());
    server.setUser(edLogin->text());
    server.setPassword(edSenha->text());
    server.setPort(edPorta->text().toInt());
    // information_schema exists on every MySQL/MariaDB server, so the session can open before the
    // new database exists.
    server.setDatabase(QStringLiteral("information_schema"));
    waitForServer(server, [](Session &session) { session.connect(); });

    const QString statement = createDatabaseStatement(
        server, edNome->text(), cbCharset->currentText(), cbCollation->currentText());
    // A negative result from executeDirect counts as failure: an error is shown and the window
    // stays open.
    if (waitForResult(
            server, [&statement](Session &session) { return session.executeDirect(statement); })
        < 0) {
        Dialogs::messageBox(u"dcmdb_c2", u"erro", QMessageBox::Critical);
        return;
    }
    Dialogs::messageBox(u"dcmdb_c3", u"mensagem", QMessageBox::Information);
    if (CheckBox1->isChecked()) {
        const QString database = edNome->text().trimmed();
        // Registered as "name@host" with the trimmed name, e.g. "shop@localhost" for name " shop
        // ".
        registerNewDatabase(database + u'@' + edHost->text(), cbCharset->currentText(),
            cbCollation->currentText(), database);
    }
    done(QDialog::Accepted);
}

void openCreateDatabaseDialog(const QString &connectionType)
{
    // Types are tested in this order by substring, so a label naming more than one family opens
    // the first match. Only the PostgreSQL dialog is told the type. Each dialog lives only for its
    // modal run.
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
