/*
 * Builds and drives a two-page wizard that creates a PostgreSQL database through the shared
 * `ConexaoAuxiliar` connection. On the first page, BitBtn1 connects to "template1" with the typed
 * host, user, password and port. It then fills the owner, template and tablespace lists from the
 * server catalogues and switches to the second page. On the second page, the same button sends a
 * CREATE DATABASE built from the chosen options, plus a COMMENT ON DATABASE when a comment is
 * typed. It then optionally registers the database, disconnects and accepts. Pages change only
 * through showPage, so the action button's caption and the visibility of "Voltar" always follow
 * the page shown.
 */
#include "uCriarBancoPostgresql.h"

#include "BannerDialog.h"
#include "DatabaseStatements.h"
#include "uConectar.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Engine name used in two places: it is passed to quoteIdentifier for the comment statement, and
// it is compared with the connection's engine family when choosing a protocol.
const QString engine = QStringLiteral("postgresql");
// Shared by buildFrame and BitBtn3Click, so going back restores the banner subtitle that
// connectToServer replaced.
const QString connectSubtitle = QStringLiteral("Estabelecer conexão com o servidor");

// The encodings offered for the new database, after an empty entry (the template's own).
const char encodings[]
    = ",BIG5,EUC_CN,EUC_JP,EUC_JIS_2004,EUC_KR,EUC_TW,GB18030,GBK,ISO_8859_5,ISO_8859_6,"
      "ISO_8859_7,ISO_8859_8,JOHAB,KOI8R,KOI8U,LATIN1,LATIN2,LATIN3,LATIN4,LATIN5,LATIN6,LATIN7,"
      "LATIN8,LATIN9,LATIN10,MULE_INTERNAL,SJIS,SHIFT_JIS_2004,SQL_ASCII,UHC,UTF8,WIN866,WIN874,"
      "WIN1250,WIN1251,WIN1252,WIN1253,WIN1254,WIN1255,WIN1256,WIN1257,WIN1258";

// Replaces a list's items by an empty entry and the first column of the rows of `sql`.
void fillList(QComboBox *box, Connection &server, const QString &sql)
{
    // Clearing first means that connecting again after "Voltar" replaces the earlier server's
    // names instead of appending to them.
    box->clear();
    // The blank first entry lets the user leave an option unset; currentText then yields an empty
    // string, which createDatabase passes on in the options.
    box->addItem(QString());
    // Errors are not caught here; connectToServer wraps all three calls in its SqlError handler,
    // so a failing query leaves the wizard on the first page.
    const ResultSet rows
        = waitForResult(server, [&sql](Session &session) { return session.query(sql); });
    // Only the first column of each row is read, so each query must select the name first.
    for (const Row &row : rows.rows)
        box->addItem(row.value(0).toString());
}

} // namespace

// buildWindow must run before FormCreate, because FormCreate fills cbEncoding and calls showPage,
// which touches BitBtn1 and BitBtn3.
TfCriarBancoPostgresql::TfCriarBancoPostgresql(QWidget *parent)
    : CreateDatabaseDialog("fCriarBancoPostgresql", parent)
{
    buildWindow();
    FormCreate();
}

void TfCriarBancoPostgresql::buildWindow()
{
    // buildFrame sets up the banner label Label17 and returns the layout that receives the pages
    // and buttons.
    QVBoxLayout *body = buildFrame(
        Label17, "Label17", QStringLiteral("Criar Banco de Dados PostgreSQL"), connectSubtitle);

    // A stacked widget has no tabs of its own, so the user moves between pages only through the
    // wizard's buttons.
    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    Page1 = named(new QWidget(Notebook1), "Page1");
    Page2 = named(new QWidget(Notebook1), "Page2");
    Notebook1->addWidget(Page1);
    Notebook1->addWidget(Page2);
    body->addWidget(Notebook1, 1);

    // Creates a caption and an editor of whatever type the editor pointer names, and adds them as
    // one form row.
    auto labelled = [&](QWidget *page, QFormLayout *form, QLabel *&label, const char *labelName,
                        const QString &caption, auto *&edit, const char *editName) {
        label = named(new QLabel(caption, page), labelName);
        // The pointee type of the pointer reference is derived here; for example, it is QComboBox
        // for cbEncoding and QPlainTextEdit for edComentario. This lets one helper build every
        // kind of editor.
        edit = named(new std::remove_reference_t<decltype(*edit)>(page), editName);
        form->addRow(label, edit);
    };

    auto *first = new QVBoxLayout(Page1);
    first->setContentsMargins(0, 0, 0, 0);
    Label1 = named(new QLabel(textOf("dcpgdb_boas_vindas"), Page1), "Label1");
    Label1->setWordWrap(true);
    Label3 = named(new QLabel(QStringLiteral("Para criar o banco de dados, é preciso primeiro "
                                             "estabelecer uma coneção com um servidor PostgreSQL:"),
                       Page1),
        "Label3");
    Label3->setWordWrap(true);
    first->addWidget(Label1);
    first->addSpacing(6);
    first->addWidget(Label3);
    auto *server = new QFormLayout;
    // The base helper adds the server fields to this form; connectToServer later reads edHost,
    // edLogin, edSenha and edPorta.
    addServerFields(Page1, server,
        { QStringLiteral("postgres"), QStringLiteral("5432"), QStringLiteral("Host"),
            QStringLiteral("Usuário"), QStringLiteral("Senha"), QStringLiteral("Porta") });
    first->addLayout(server);
    first->addStretch(1);

    auto *second = new QVBoxLayout(Page2);
    second->setContentsMargins(0, 0, 0, 0);
    Label19 = named(new QLabel(QStringLiteral("A conexão foi estabelecida com sucesso. Agora, "
                                              "especifique as propriedades  necessárias para "
                                              "criação do novo banco de dados:"),
                        Page2),
        "Label19");
    Label19->setWordWrap(true);
    second->addWidget(Label19);
    auto *options = new QFormLayout;
    labelled(Page2, options, Label8, "Label8", QStringLiteral("Nome do Banco de Dados"), edNome,
        "edNome");
    labelled(
        Page2, options, Label9, "Label9", QStringLiteral("Encoding"), cbEncoding, "cbEncoding");
    labelled(Page2, options, Label10, "Label10", QStringLiteral("Proprietário"), cbProprietario,
        "cbProprietario");
    labelled(Page2, options, Label11, "Label11", QStringLiteral("Modelo"), cbModelo, "cbModelo");
    labelled(Page2, options, Label12, "Label12", QStringLiteral("Espaço de Tabela"), cbEspaco,
        "cbEspaco");
    labelled(Page2, options, Label13, "Label13", QStringLiteral("Limite de Conexões"), edLimite,
        "edLimite");
    labelled(Page2, options, Label14, "Label14", QStringLiteral("Comentário"), edComentario,
        "edComentario");
    // Keeps the drop-downs short, since the owner and template lists can hold many rows read from
    // the server.
    for (QComboBox *box : { cbEncoding, cbProprietario, cbModelo, cbEspaco })
        box->setMaxVisibleItems(10);
    edComentario->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Limits the comment box to about four text lines; the scroll bar stays on so longer text is
    // still reachable.
    edComentario->setMaximumHeight(edComentario->fontMetrics().lineSpacing() * 4);
    // createDatabase reads CheckBox1 to decide whether the new database is registered.
    addRegisterChecks(Page2, options, QStringLiteral("Registrar depois de criar"),
        QStringLiteral("Salvar senha junto"));
    second->addLayout(options);
    second->addStretch(1);

    BitBtn3 = named(new QPushButton(QStringLiteral("Voltar"), this), "BitBtn3");
    // The action caption is left empty because showPage sets BitBtn1's text for each page;
    // BitBtn1Click then chooses the step by the page shown.
    addButtons(body, QString(), textOf("dcmdb_b2"), [this] { BitBtn1Click(); }, { BitBtn3 });
    // Tab pressed on BitBtn2 reaches eventFilter, which sends focus back to the current page's
    // first field.
    BitBtn2->installEventFilter(this);
    connect(BitBtn3, &QPushButton::clicked, this, &TfCriarBancoPostgresql::BitBtn3Click);
}

void TfCriarBancoPostgresql::FormCreate()
{
    setWindowTitle(QStringLiteral("Assistente para Criar Novo Banco de Dados PostgreSQL"));
    // The leading comma in the list gives an empty first item after splitting; for example,
    // ",BIG5" splits into "" and "BIG5".
    cbEncoding->addItems(QString::fromLatin1(encodings).split(u','));
    // Sets the caption to "Conectar" and hides "Voltar" before the dialog is first shown.
    showPage(Page1);
}

void TfCriarBancoPostgresql::FormShow()
{
    // Nothing is sent anywhere until the user asks: the password starts empty.
    showPage(Page1);
    // Focus starts in the host field on every showing.
    edHost->setFocus();
}

// The single place where the page changes; it keeps the button caption and the visibility of
// "Voltar" matched to the page.
void TfCriarBancoPostgresql::showPage(QWidget *page)
{
    Notebook1->setCurrentWidget(page);
    if (page == Page1)
        Page1BeforeShow();
    else
        Page2BeforeShow();
}

void TfCriarBancoPostgresql::Page1BeforeShow()
{
    BitBtn1->setText(QStringLiteral("Conectar"));
    BitBtn3->setVisible(false);
}

void TfCriarBancoPostgresql::Page2BeforeShow()
{
    BitBtn1->setText(QStringLiteral("Criar"));
    BitBtn3->setVisible(true);
}

// The server connection stays open here; the next "Conectar" disconnects it before reconnecting
// with the edited settings.
void TfCriarBancoPostgresql::BitBtn3Click()
{
    showPage(Page1);
    Label17->setText(connectSubtitle);
    edHost->setFocus();
}

// Only Tab is taken. On the first page focus goes to edHost, otherwise to edNome. Returning true
// lets eventFilter consume the key press.
bool TfCriarBancoPostgresql::BitBtn2KeyDown(int key)
{
    if (key != Qt::Key_Tab)
        return false;
    (Notebook1->currentWidget() == Page1 ? static_cast<QWidget *>(edHost) : edNome)
        ->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfCriarBancoPostgresql::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on BitBtn2 are examined; every other event goes on to the base filter.
    if (watched == BitBtn2 && event->type() == QEvent::KeyPress
        && BitBtn2KeyDown(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfCriarBancoPostgresql::BitBtn1Click()
{
    if (Notebook1->currentWidget() == Page1)
        connectToServer();
    else
        createDatabase();
}

// Reads the server fields, configures the shared connection and connects to "template1". On
// success it fills the three lists and shows the second page; on any SqlError it shows the message
// and stays where it is.
void TfCriarBancoPostgresql::connectToServer()
{
    Label17->setText(
        QStringLiteral("Especifique as propriedades para criação do novo banco de dados"));
    Connection &server = *ConexaoAuxiliar;
    // Disconnecting first makes a repeated "Conectar" (after "Voltar") apply the new host, user
    // and port instead of reusing the old session.
    waitForServer(server, [](Session &session) { session.disconnect(); });
    QString password = edSenha->text();
    // A blank or all-spaces password opens a prompt. A cancelled prompt gives an empty string
    // through value_or, and the connection is still attempted.
    if (password.trimmed().isEmpty())
        password = Dialogs::inputText(textOf("senha"), textOf("digite_senha"), QString(), true)
                       .value_or(QString());
    // The server type label picks the protocol. For example, "PostgreSQL 8.4" gives postgresql-8.
    // Any other label keeps the current protocol when its engine family is already postgresql;
    // otherwise postgresql-9 is used.
    if (TipoServidor == u"PostgreSQL 9.x")
        server.setProtocol(QStringLiteral("postgresql-9"));
    else if (TipoServidor == u"PostgreSQL 8.4")
        server.setProtocol(QStringLiteral("postgresql-8"));
    else if (server.engineFamily() != engine)
        server.setProtocol(QStringLiteral("postgresql-9")); // the only protocol this dialog speaks
    server.setIsolation(Connection::Isolation::None);
    // CREATE DATABASE runs outside any transaction, so the session commits each statement.
    server.setAutoCommit(true);
    // The normalised port is written back into the field, so the field shows the value that is
    // actually used.
    edPorta->setText(normalisedPort(edPorta->text()));
    // Clears properties left on the shared connection by earlier use.
    server.setProperties({});
    server.setPort(edPorta->text().toInt());
    server.setHostName(edHost->text());
    server.setUser(edLogin->text());
    server.setPassword(password);
    server.setDatabase(QStringLiteral("template1"));
    // The wait cursor is restored before each message box, so no box appears under a busy cursor.
    WaitCursor wait;
    try {
        // The connect and all three list queries share one try block. Any failure among them shows
        // "erro_conectar" and returns before the second page is shown.
        waitForServer(server, [](Session &session) { session.connect(); });
        fillList(cbProprietario, server,
            QStringLiteral("SELECT usename FROM pg_user ORDER BY lower(usename)"));
        fillList(
            cbModelo, server, QStringLiteral("SELECT datname FROM pg_database ORDER BY datname"));
        fillList(
            cbEspaco, server, QStringLiteral("SELECT spcname FROM pg_tablespace ORDER BY spcname"));
    } catch (const SqlError &error) {
        wait.restore();
        Dialogs::errorBox(u"men_sistema", error.message(), textOf("erro_conectar"));
        return;
    }
    wait.restore();
    // Reached only after the connection succeeded and all three lists were filled.
    showPage(Page2);
    edNome->setFocus();
}

// Runs on the second page over the connection that connectToServer opened. It validates the
// connection limit before any server contact, then sends the statements, reports, optionally
// registers and closes.
void TfCriarBancoPostgresql::createDatabase()
{
    // connectionLimitOf sets this flag; it is checked only after all options have been read.
    bool limitValid = false;
    PostgresDatabaseOptions options;
    options.name = edNome->text();
    options.encoding = cbEncoding->currentText();
    options.owner = cbProprietario->currentText();
    options.templateName = cbModelo->currentText();
    options.connectionLimit = connectionLimitOf(edLimite->text(), &limitValid);
    options.tablespace = cbEspaco->currentText();
    // An invalid limit stops everything before the server is contacted, and focus moves to the
    // limit field for correction.
    if (!limitValid) {
        Dialogs::messageBox(u"dcpgdb_limite_invalido", u"mensagem", QMessageBox::Information);
        edLimite->setFocus();
        return;
    }
    Connection &server = *ConexaoAuxiliar;
    WaitCursor wait;
    try {
        // Read before the closure, so the lambda captures the text by reference from this scope.
        const QString comment = edComentario->toPlainText();
        // Both statements run in one waitForServer call. With autocommit on, a CREATE that
        // succeeded stays even if the COMMENT fails, and in that case the error box is shown and
        // the dialog stays open.
        waitForServer(server, [&](Session &session) {
            session.executeDirect(createPostgresDatabaseStatement(server, options));
            // Whitespace-only comments send no COMMENT statement. The name is quoted as an
            // identifier and the comment as a literal, so characters in either stay part of its
            // value.
            if (!comment.trimmed().isEmpty())
                session.executeDirect(QStringLiteral("COMMENT ON DATABASE ")
                    + quoteIdentifier(options.name, engine) + QStringLiteral(" IS ")
                    + quoteLiteral(server, comment) + u';');
        });
    } catch (const SqlError &error) {
        wait.restore();
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return;
    }
    wait.restore();
    Dialogs::messageBox(u"dcmdb_c3", u"mensagem", QMessageBox::Information);
    // The registered name joins database and host; for example, "vendas" on "localhost" gives
    // "vendas@localhost".
    if (CheckBox1->isChecked())
        registerNewDatabase(options.name + u'@' + edHost->text(), cbEncoding->currentText(),
            cbEncoding->currentText(), options.name);
    // The auxiliary connection is closed before accepting, so nothing is left connected after a
    // successful creation.
    waitForServer(server, [](Session &session) { session.disconnect(); });
    done(QDialog::Accepted);
}
