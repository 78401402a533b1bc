/*
 * Edits or creates a MySQL/MariaDB account. One tab holds name, host, password, confirmation and a
 * grid of global privileges; the other holds resource limits and SSL requirements.
 * runNewAccountEditor and runAccountEditor trim the privilege grid to the columns the server's
 * user row has, load an existing account's values and ticks when editing, and then run the dialog
 * modally. FormShow snapshots the loaded values into ValoresOriginais on first show. On save,
 * form() packs current and original values, accountScript turns them into statements, and
 * saveAccount runs them one at a time. dropSelectedAccounts drops chosen accounts through the
 * shared script processor.
 */
#include "uInsEditarUsuariosMariaDB.h"

#include "UserStatements.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Set only while runDialog has the dialog open.
QPointer<TfInsEditarUsuariosMariaDB> fInsEditarUsuariosMariaDB;

namespace {

// Values stored in the privilege grid's tick columns; setCheckBoxField maps them to ticked and
// unticked.
const QString yes = QStringLiteral("sim");
const QString no = QStringLiteral("nao");

// A "mysql.user" privilege column read as a truth value: "Y" or "T" first, in either case.
bool columnGrants(const QString &text)
{
    // Only the first character is checked: "Y", "y", "T" and "t" give true, while "N" or an empty
    // value gives false.
    return !text.isEmpty() && QStringLiteral("TtYy").contains(text.at(0));
}

bool hasField(const Dataset &users, QStringView name)
{
    return users.fieldIndex(name) >= 0;
}

// Runs the dialog and releases it; whether it saved.
bool runDialog(TfInsEditarUsuariosMariaDB &dialog)
{
    // The global points at the dialog only for the duration of the modal run and is cleared before
    // returning.
    fInsEditarUsuariosMariaDB = &dialog;
    const bool saved = Dialogs::execDialog(dialog) == QDialog::Accepted;
    fInsEditarUsuariosMariaDB = nullptr;
    return saved;
}

} // namespace

TfInsEditarUsuariosMariaDB::TfInsEditarUsuariosMariaDB(QWidget *parent)
    : QDialog(parent)
    , mPrivilegios(std::make_unique<MemDataset>())
{
    setObjectName(QStringLiteral("fInsEditarUsuariosMariaDB"));
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    mPrivilegios->setObjectName(QStringLiteral("mPrivilegios"));
    buildWindow();
    FormCreate();
}

// The grid is a child widget, and children are deleted after the mPrivilegios member is gone.
// Detaching the grid first keeps it from reaching a destroyed dataset.
TfInsEditarUsuariosMariaDB::~TfInsEditarUsuariosMariaDB()
{
    Grid1->setDataset(nullptr);
}

void TfInsEditarUsuariosMariaDB::buildWindow()
{
    auto make = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    resize(440, 560);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = make(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);

    TabSheet1 = make(new QWidget(PageControl1), "TabSheet1");
    auto *general = new QVBoxLayout(TabSheet1);
    GroupBox1 = make(new QGroupBox(TabSheet1), "GroupBox1");
    auto *account = new QFormLayout(GroupBox1);
    auto field = [&](QFormLayout *form, QWidget *parent, QLabel *&label, const char *labelName,
                     QLineEdit *&edit, const char *editName) {
        label = make(new QLabel(parent), labelName);
        edit = make(new QLineEdit(parent), editName);
        form->addRow(label, edit);
    };
    field(account, GroupBox1, Label3, "Label3", Edit1, "Edit1");
    field(account, GroupBox1, Label4, "Label4", Edit2, "Edit2");
    field(account, GroupBox1, Label5, "Label5", Edit3, "Edit3");
    field(account, GroupBox1, Label6, "Label6", Edit4, "Edit4");
    for (QLineEdit *password : { Edit3, Edit4 })
        password->setEchoMode(QLineEdit::Password);
    general->addWidget(GroupBox1);
    Grid1 = make(new DataGrid(TabSheet1), "Grid1");
    Grid1->setReadOnly(false);
    Grid1->verticalHeader()->hide();
    // The grid shows marca_novo as a check box, storing "sim" for ticked and "nao" for unticked.
    Grid1->setCheckBoxField(QStringLiteral("marca_novo"), yes, no);
    general->addWidget(Grid1, 1);
    btMarcarTodos = make(new QPushButton(TabSheet1), "btMarcarTodos");
    btMarcarTodos->setAutoDefault(false);
    general->addWidget(btMarcarTodos, 0, Qt::AlignLeft);
    connect(btMarcarTodos, &QPushButton::clicked, this,
        &TfInsEditarUsuariosMariaDB::btMarcarTodosClick);
    PageControl1->addTab(TabSheet1, QString());

    TabSheet2 = make(new QWidget(PageControl1), "TabSheet2");
    auto *advanced = new QVBoxLayout(TabSheet2);
    GroupBox2 = make(new QGroupBox(TabSheet2), "GroupBox2");
    auto *limits = new QFormLayout(GroupBox2);
    auto limit = [&](QLabel *&label, const char *labelName, QSpinBox *&edit, const char *editName) {
        label = make(new QLabel(GroupBox2), labelName);
        edit = make(new QSpinBox(GroupBox2), editName);
        // Each limit spinner accepts 0 to 32000.
        edit->setRange(0, 32000);
        edit->setWrapping(false);
        limits->addRow(label, edit);
    };
    limit(Label7, "Label7", Edit5, "Edit5");
    limit(Label8, "Label8", Edit6, "Edit6");
    limit(Label9, "Label9", Edit7, "Edit7");
    limit(Label10, "Label10", Edit8, "Edit8");
    advanced->addWidget(GroupBox2);
    GroupBox3 = make(new QGroupBox(TabSheet2), "GroupBox3");
    auto *ssl = new QFormLayout(GroupBox3);
    Label11 = make(new QLabel(GroupBox3), "Label11");
    ComboBox1 = make(new QComboBox(GroupBox3), "ComboBox1");
    // The empty first entry is the one selected when an account's ssl_type is empty.
    ComboBox1->addItems(
        { QString(), QStringLiteral("ANY"), QStringLiteral("X509"), QStringLiteral("SPECIFIED") });
    ssl->addRow(Label11, ComboBox1);
    field(ssl, GroupBox3, Label12, "Label12", Edit9, "Edit9");
    field(ssl, GroupBox3, Label13, "Label13", Edit10, "Edit10");
    field(ssl, GroupBox3, Label14, "Label14", Edit11, "Edit11");
    advanced->addWidget(GroupBox3);
    advanced->addStretch(1);
    PageControl1->addTab(TabSheet2, QString());

    Panel1 = make(new QWidget(this), "Panel1");
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(0, 0, 0, 0);
    btSalvar = make(new QPushButton(Panel1), "btSalvar");
    btCancelar = make(new QPushButton(Panel1), "btCancelar");
    for (QPushButton *button : { btSalvar, btCancelar })
        button->setAutoDefault(false);
    bar->addStretch(1);
    bar->addWidget(btSalvar);
    bar->addWidget(btCancelar);
    layout->addWidget(Panel1);
    connect(btSalvar, &QPushButton::clicked, this, &TfInsEditarUsuariosMariaDB::btSalvarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfInsEditarUsuariosMariaDB::btCancelarClick);
}

void TfInsEditarUsuariosMariaDB::FormCreate()
{
    PageControl1->setCurrentIndex(0);
    // Field order matters: form() reads marca at index 0, marca_novo at 1 and campo at 2. marca
    // holds the tick as loaded and marca_novo the tick as edited.
    mPrivilegios->addField(QStringLiteral("marca"), FieldType::String, 3);
    mPrivilegios->addField(QStringLiteral("marca_novo"), FieldType::String, 3);
    mPrivilegios->addField(QStringLiteral("campo"), FieldType::String, 2500);
    mPrivilegios->createDataset();
    // The grid starts with the full privilege list, every row ticked in both columns.
    // fitPrivilegesTo trims the list and showAccount unticks what the account lacks.
    for (const PrivilegeColumn &privilege : privilegeColumns(true, true)) {
        mPrivilegios->append();
        mPrivilegios->setValue(u"marca", yes);
        mPrivilegios->setValue(u"marca_novo", yes);
        mPrivilegios->setValue(u"campo", QString::fromUtf16(privilege.privilege));
        mPrivilegios->post();
    }
    mPrivilegios->first();
    mPrivilegios->setFieldVisible(u"marca", false);
    mPrivilegios->setFieldReadOnly(u"campo", true);
    mPrivilegios->setDisplayLabel(u"marca_novo", QString());
    Grid1->setDataset(mPrivilegios.get());
    Grid1->setColumnWidth(mPrivilegios->fieldIndex(u"marca_novo"), 36);
    Grid1->setColumnWidth(mPrivilegios->fieldIndex(u"campo"), 319);
}

// Removes rows from the end until the grid has as many rows as the server's columns allow; for
// example, a full list with two optional columns missing loses its last two rows. showAccount and
// form pair rows with columns by position.
void TfInsEditarUsuariosMariaDB::fitPrivilegesTo(const Dataset &users)
{
    const QList<PrivilegeColumn> offered = privilegeColumns(
        hasField(users, u"Event_priv"), hasField(users, u"Create_tablespace_priv"));
    while (mPrivilegios->recordCount() > offered.size()) {
        mPrivilegios->last();
        mPrivilegios->remove();
    }
    mPrivilegios->first();
}

void TfInsEditarUsuariosMariaDB::showAccount(const Dataset &users)
{
    Edit1->setText(users.asString(u"User"));
    Edit2->setText(users.asString(u"Host"));
    const QString hash = users.asString(u"Password");
    // A stored hash is shown with a leading '*' in both password fields; for example, "ABC" shows
    // as "*ABC". An untouched password therefore equals the "senha" snapshot that form() passes on
    // as originalPassword.
    Edit3->setText(hash.isEmpty() ? QString() : u'*' + hash);
    Edit4->setText(Edit3->text());
    const std::pair<QSpinBox *, const char16_t *> limits[]
        = { { Edit5, u"max_questions" }, { Edit6, u"max_updates" }, { Edit7, u"max_connections" },
              { Edit8, u"max_user_connections" } };
    for (const auto &[edit, column] : limits)
        edit->setValue(users.asString(column).toInt());
    ComboBox1->setCurrentText(users.asString(u"ssl_type"));
    Edit9->setText(users.asString(u"x509_issuer"));
    Edit10->setText(users.asString(u"x509_subject"));
    Edit11->setText(users.asString(u"ssl_cipher"));

    const QList<PrivilegeColumn> columns = privilegeColumns(
        hasField(users, u"Event_priv"), hasField(users, u"Create_tablespace_priv"));
    // The loop stops at the shorter of the grid and the column list.
    for (int row = 0; row < mPrivilegios->recordCount() && row < columns.size(); ++row) {
        // A column the server lacks raises the dataset's field error before anything shows.
        if (columnGrants(users.asString(columns[row].column)))
            continue;
        // Only rows the account lacks are changed, since every row starts ticked. Both columns are
        // set, so the loaded and edited ticks start equal.
        mPrivilegios->moveTo(row);
        mPrivilegios->edit();
        mPrivilegios->setValue(u"marca", no);
        mPrivilegios->setValue(u"marca_novo", no);
        mPrivilegios->post();
    }
    mPrivilegios->first();
}

// FormShow runs once, on the first show, after the run functions have filled the fields, so its
// snapshot holds the loaded account.
void TfInsEditarUsuariosMariaDB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfInsEditarUsuariosMariaDB::FormShow()
{
    PageControl1->setTabText(0, textOf("duser_0"));
    GroupBox1->setTitle(textOf("duser_1"));
    Label3->setText(textOf("duser_2"));
    Label4->setText(QStringLiteral("Host:"));
    Label5->setText(textOf("duser_3"));
    Label6->setText(textOf("duser_4"));
    mPrivilegios->setDisplayLabel(u"campo", textOf("duser_5"));
    btSalvar->setText(textOf("duser_6"));
    btMarcarTodos->setText(textOf("duser_marcar_todos"));
    btCancelar->setText(textOf("duser_7"));
    PageControl1->setTabText(1, textOf("duser_8"));
    GroupBox2->setTitle(textOf("duser_9"));
    Label7->setText(textOf("duser_10"));
    Label8->setText(textOf("duser_11"));
    Label9->setText(textOf("duser_12"));
    Label10->setText(textOf("duser_13"));
    GroupBox3->setTitle(textOf("duser_14"));
    Label11->setText(textOf("duser_15"));
    Label12->setText(QStringLiteral("Issuer:"));
    Label13->setText(QStringLiteral("Subject:"));
    Label14->setText(QStringLiteral("Cipher:"));
    // For a new account the snapshot stays empty, so form() passes empty original values.
    ValoresOriginais.clear();
    if (Modo == 'E') {
        // The keys max1 to max4 are the ones form() reads back with "max%1".
        ValoresOriginais = { { QStringLiteral("nome"), Edit1->text() },
            { QStringLiteral("host"), Edit2->text() }, { QStringLiteral("senha"), Edit3->text() },
            { QStringLiteral("max1"), Edit5->text() }, { QStringLiteral("max2"), Edit6->text() },
            { QStringLiteral("max3"), Edit7->text() }, { QStringLiteral("max4"), Edit8->text() },
            { QStringLiteral("ssl"), ComboBox1->currentText() } };
    }
}

AccountForm TfInsEditarUsuariosMariaDB::form() const
{
    AccountForm form;
    // Any mode other than 'E' counts as a new account.
    form.isNew = Modo != 'E';
    form.user = Edit1->text();
    form.host = Edit2->text();
    form.password = Edit3->text();
    form.confirmation = Edit4->text();
    // Each row gives the privilege name, the loaded tick and the edited tick, read by field index
    // in the order FormCreate declared them.
    for (int row = 0; row < mPrivilegios->recordCount(); ++row) {
        form.privileges.append({ mPrivilegios->valueAt(row, 2).toString(),
            mPrivilegios->valueAt(row, 0).toString() == yes,
            mPrivilegios->valueAt(row, 1).toString() == yes });
    }
    form.limits = { Edit5->text(), Edit6->text(), Edit7->text(), Edit8->text() };
    form.sslType = ComboBox1->currentText();
    form.issuer = Edit9->text();
    form.subject = Edit10->text();
    form.cipher = Edit11->text();
    form.originalUser = ValoresOriginais.value(QStringLiteral("nome"));
    form.originalHost = ValoresOriginais.value(QStringLiteral("host"));
    form.originalPassword = ValoresOriginais.value(QStringLiteral("senha"));
    // Loop index i reads key max(i+1); for example, i = 0 reads "max1", the max_questions value.
    for (int i = 0; i < limitCount; ++i)
        form.originalLimits[i] = ValoresOriginais.value(QStringLiteral("max%1").arg(i + 1));
    form.originalSsl = ValoresOriginais.value(QStringLiteral("ssl"));
    return form;
}

void TfInsEditarUsuariosMariaDB::btSalvarClick()
{
    // A tick still being edited counts.
    if (mPrivilegios->isEditing())
        mPrivilegios->post();
    // accountScript compares current and original values. Mismatched passwords or no change stops
    // here with a message and nothing sent.
    const AccountScript saved = accountScript(*Conexao, form());
    switch (saved.outcome) {
    case AccountScript::Outcome::PasswordsDiffer:
        Dialogs::messageBox(u"duser_16", u"mensagem", QMessageBox::Information);
        return;
    case AccountScript::Outcome::NothingToSave:
        Dialogs::messageBox(u"duser_17", u"mensagem", QMessageBox::Information);
        return;
    case AccountScript::Outcome::Script:
        break;
    }
    // An account without a password lets anyone in who can reach the server as that name.
    if (Modo != 'E' && Edit3->text().trimmed().isEmpty()
        && !Dialogs::confirm(u"duser_senha_vazia", u"atencao"))
        return;
    // Only a fully applied save gets the success message; a partial save closes as accepted so the
    // caller reloads.
    switch (saveAccount(saved.statements)) {
    case SaveOutcome::NotSent:
        // Everything stays as typed.
        return;
    case SaveOutcome::Partly:
        // The account on the server is no longer the one the editor opened: the list is
        // read again.
        done(QDialog::Accepted);
        return;
    case SaveOutcome::Saved:
        break;
    }
    Dialogs::messageBox(u"duser_18", u"mensagem", QMessageBox::Information);
    done(QDialog::Accepted);
}

TfInsEditarUsuariosMariaDB::SaveOutcome TfInsEditarUsuariosMariaDB::saveAccount(
    const QList<AccountStatement> &statements)
{
    // The server commits every account statement on its own, and a transaction open on the
    // session with it (a page's START TRANSACTION) first: that is the user's to agree to. A
    // transaction of the save's own would protect nothing, so none is opened.
    if (userTransactionOpen(*Conexao)
        && !Dialogs::confirmIrreversible(u"transacao_usuario_aberta_confirmar"))
        return SaveOutcome::NotSent;
    // ran advances only after a statement returns, so after a failure it is the index of the
    // failing statement. It is captured by reference, so the value survives the exception.
    qsizetype ran = 0;
    QString failure;
    {
        // The wait cursor is scoped to this block, so it is restored before any message box.
        WaitCursor wait;
        try {
            renewLostSession();
            waitForServer(*Conexao, [&](Session &session) {
                for (; ran < statements.size(); ++ran)
                    session.executeDirect(statements.at(ran).sql);
            });
        } catch (const SqlError &error) {
            failure = error.message();
        }
    }
    if (failure.isEmpty())
        return SaveOutcome::Saved;
    // Say exactly where the save stopped and what of it the server kept: nothing can take
    // back the statements before the failure.
    QString text = textOf("duser_falhou_instrucao")
                       .arg(QString::number(ran + 1), QString::number(statements.size()))
        + u'\n' + statements.at(ran).shown + QStringLiteral("\n\n")
        + textOf("duser_mensagem_servidor").arg(failure) + QStringLiteral("\n\n");
    if (ran == 0) {
        text += textOf("duser_nenhuma_aplicada");
    } else {
        text += textOf("duser_aplicadas");
        for (qsizetype i = 0; i < ran; ++i)
            text += u'\n' + statements.at(i).shown;
    }
    Dialogs::messageBoxText(text, textOf("erro"), QMessageBox::Critical);
    return ran == 0 ? SaveOutcome::NotSent : SaveOutcome::Partly;
}

// Posts any pending edit, then sets the edited tick on every row while leaving the loaded tick
// alone. The cursor is restored afterwards; qMax turns the -1 row number of an empty grid into 0.
void TfInsEditarUsuariosMariaDB::tickAllPrivileges(bool on)
{
    if (mPrivilegios->isEditing())
        mPrivilegios->post();
    const int current = mPrivilegios->recNo();
    for (int row = 0; row < mPrivilegios->recordCount(); ++row) {
        mPrivilegios->moveTo(row);
        mPrivilegios->edit();
        mPrivilegios->setValue(u"marca_novo", on ? yes : no);
        mPrivilegios->post();
    }
    mPrivilegios->moveTo(qMax(current, 0));
}

void TfInsEditarUsuariosMariaDB::btMarcarTodosClick()
{
    tickAllPrivileges(true);
}

void TfInsEditarUsuariosMariaDB::btCancelarClick()
{
    done(QDialog::Rejected);
}

void TfInsEditarUsuariosMariaDB::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed and closes through this class's done, so FormClose runs.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Save, Cancel and Escape all close through here, which clears the snapshot before the dialog
// ends.
void TfInsEditarUsuariosMariaDB::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfInsEditarUsuariosMariaDB::FormClose()
{
    ValoresOriginais.clear();
}

// Returns false without opening anything unless the database type is "mysql"; otherwise it returns
// whether the new account was saved.
bool runNewAccountEditor(const Dataset &users)
{
    if (TipoBanco != u"mysql")
        return false;
    TfInsEditarUsuariosMariaDB dialog;
    dialog.fitPrivilegesTo(users);
    // A new account starts with no global privilege: OK must not make a superuser.
    dialog.tickAllPrivileges(false);
    dialog.Edit1->setText(QStringLiteral("new_user"));
    // The host defaults to the host of the current connection.
    dialog.Edit2->setText(Conexao->hostName());
    dialog.Modo = 'I';
    dialog.setWindowTitle(textOf("criar_novo_usuario"));
    return runDialog(dialog);
}

// Needs an open, non-empty user dataset; its current record is the account that is edited.
bool runAccountEditor(const Dataset &users)
{
    if (TipoBanco != u"mysql" || !users.isActive() || users.isEmpty())
        return false;
    TfInsEditarUsuariosMariaDB dialog;
    dialog.fitPrivilegesTo(users);
    dialog.showAccount(users);
    dialog.Modo = 'E';
    // The title quotes the account; for example, the account root on localhost gives a title
    // ending in "root@localhost" in quotes.
    dialog.setWindowTitle(textOf("editar_usuario") + QStringLiteral(" \"") + users.asString(u"User")
        + u'@' + users.asString(u"Host") + u'"');
    return runDialog(dialog);
}

// Drops the grid's selected rows in multi-select mode, or otherwise the current record. It returns
// false when nothing was sent, and true once the script ran, even if it failed, so the caller
// rereads the list.
bool dropSelectedAccounts(DataGrid &grid, Dataset &users)
{
    if (!users.isActive() || users.isEmpty())
        return false;
    const QList<int> selected = grid.isMultiSelect() ? grid.selectedRows() : QList<int>();
    QStringList named;
    for (const int row : selected) {
        // Each selected account is shown as 'user'@'host'; for example, ana on % shows as
        // 'ana'@'%'.
        named << QStringLiteral("'%1'@'%2'")
                     .arg(users.valueAt(row, users.fieldIndex(u"nome")).toString(),
                         users.valueAt(row, users.fieldIndex(u"Host")).toString());
    }
    const bool confirmed = selected.isEmpty()
        ? Dialogs::confirmIrreversible(u"conf_excluir_usuario", u"confirmacao",
            { users.asString(u"nome") + QStringLiteral("'@'") + users.asString(u"Host") })
        : Dialogs::confirmNamed(
            u"excluir_usuarios_sel", { QString::number(selected.size()) }, named);
    if (!confirmed)
        return false;

    QList<std::pair<QString, QString>> accounts;
    const int nome = users.fieldIndex(u"nome");
    const int host = users.fieldIndex(u"Host");
    // With no selection, only the current record is dropped.
    for (const int row : selected.isEmpty() ? QList<int> { users.recNo() } : selected)
        accounts.append(
            { users.valueAt(row, nome).toString(), users.valueAt(row, host).toString() });
    // Multi-select is switched off only after the selected rows have been copied out.
    if (!selected.isEmpty())
        grid.setMultiSelect(false);

    // Names and hosts come from the server and may hold any character: each is a literal,
    // so none can end its statement and start another.
    ProcessadorScript->clear();
    // dropUsersScript builds one statement list from the name and host pairs, using the
    // connection's quoting.
    ProcessadorScript->setScript(dropUsersScript(*Conexao, accounts));
    WaitCursor wait;
    try {
        executeProcessadorScript();
    } catch (const SqlError &error) {
        wait.restore();
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        // The accounts dropped before the failing one are gone: the list is read again.
        return true;
    }
    wait.restore();
    Dialogs::messageBox(u"sucesso_exc_usuarios", u"mensagem", QMessageBox::Information);
    return true;
}
