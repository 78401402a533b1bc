/*
 * Runs the connection manager window: a grid of the saved-connections table on the left and the
 * fields of the current row on the right. Moving to a row reloads the fields and snapshots them.
 * Leaving a row whose fields differ from that snapshot asks whether to save. Saving writes the
 * fields back, reopens the table and finds the row again. New appends a row and sets ModoConexao
 * to 'I' until that row is saved or discarded, and m_quiet keeps the reload from firing while the
 * table itself is being moved. Test and the database drop-down use the auxiliary connection;
 * Connect configures the main one and closes the window.
 */
#include "uConectar.h"

#include "BannerDialog.h"
#include "ConnectSteps.h"
#include "ConnectionTypes.h"
#include "SavedConnections.h"

#include "core/ErrorHandler.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SqlError.h"
#include "platform/os/SecretStore.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridDelegate.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Failures.h"
#include "platform/ui/Guards.h"
#include "platform/ui/LongStep.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

// Set by the constructor. Being a QPointer, it reads null once the window is destroyed.
QPointer<TfConectar> fConectar;
// Set to 'I' by New while its appended row is unsaved. Every path that saves, discards, removes or
// loads a row puts it back to 'E' and enables New again.
char ModoConexao = 'E';

namespace {

// FormCreate makes this the only type in the box and hides the type row. Create database also sets
// TipoConexao to it.
const QString mysqlLabel = QStringLiteral("MySQL 5.x / MariaDB 5.x");

// The columns Save writes from the fields (besides the password and the status), in the
// order of the values it keeps to find the row again.
constexpr std::array<QStringView, 7> savedFields { u"tipo", u"nome", u"host", u"porta", u"login",
    u"charset", u"banco" };

// Chooses the SQLite file filter over the Firebird one in cbTipoChange. The label must match
// exactly.
bool isSqliteLabel(const QString &label)
{
    return label == u"SQLite" || label == u"SQLite 3";
}

// The types whose database is a file rather than a name on a server.
bool isFileLabel(const QString &label)
{
    // An unknown label counts as a server type, so the database is picked from the drop-down list.
    const ConnectionType *type = connectionTypeByLabel(label);
    if (!type)
        return false;
    const QStringView family(type->family);
    return family == u"sqlite" || family == u"firebird";
}

FirebirdVersionReader &firebirdVersionReader()
{
    // A function-local static, so the hook exists on first use. It stays empty until
    // setFirebirdVersionReader fills it, and Connect reports an empty reader as a failed read.
    static FirebirdVersionReader reader;
    return reader;
}

CreateDatabaseDialogOpener &createDatabaseDialogOpener()
{
    // Empty until setCreateDatabaseDialogOpener is called. Create database then only sets up the
    // auxiliary connection.
    static CreateDatabaseDialogOpener opener;
    return opener;
}

Query &hosts()
{
    // Dereferences dm->tbHosts without a check, so the paths that can run without dm test it
    // first.
    return *dm->tbHosts;
}

// The manager's grid shows these columns, in this order.
constexpr SavedColumn managerColumns[]
    = { { u"nome", 140 }, { u"banco", 110 }, { u"tipo", 160 }, { u"host", 110 } };

// A new connection's row is blank until it is saved, not a row of NULL markers.
class SavedConnectionCells : public DataGridDelegate
{
public:
    using DataGridDelegate::DataGridDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // Only NULL cells are redrawn. Every other cell keeps the base delegate's painting.
        if (!index.data(Dataset::IsNullRole).toBool()) {
            DataGridDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // initStyleOption has filled in the cell's text, so it is cleared here. Background and
        // selection are still drawn, only the text is not.
        cell.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
};

} // namespace

void DropDownComboBox::showPopup()
{
    // The callback runs before the list opens, so a list it fills at once is the one shown.
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

QString normalisedPort(const QString &text)
{
    bool isNumber = false;
    // "3306" stays "3306", while "" and "abc" both become "0". Connect, Test and Save therefore
    // always see a number.
    const int port = text.toInt(&isNumber);
    return QString::number(isNumber ? port : 0);
}

QString reorderFirebirdVersion(const QString &version)
{
    const qsizetype at = version.indexOf(u"Firebird");
    // A negative index means "Firebird" is missing, and 0 means it already leads. Both return the
    // text unchanged.
    if (at <= 0)
        return version;
    // The text before "Firebird" moves behind it, trailing space included: "abc Firebird 3"
    // becomes "Firebird 3 - abc ".
    return version.mid(at) + QStringLiteral(" - ") + version.left(at);
}

void setFirebirdVersionReader(FirebirdVersionReader reader)
{
    // Replaces any earlier reader. An empty one makes Connect warn that the version could not be
    // read.
    firebirdVersionReader() = std::move(reader);
}

void setCreateDatabaseDialogOpener(CreateDatabaseDialogOpener opener)
{
    createDatabaseDialogOpener() = std::move(opener);
}

// Must be built before FormCreate, which sets the texts of these widgets and binds the grid to the
// table.
TfConectar::TfConectar(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fConectar"));
    fConectar = this;
    setWindowFlags(
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildWindow();
    // Registered as the connection manager dialog. The destructor clears this again.
    setConnectionManagerDialog(this);
    // Every key reaches the window before the control that has the focus.
    qApp->installEventFilter(this);
    // The event filter installed just above is already active when FormCreate runs.
    FormCreate();
}

TfConectar::~TfConectar()
{
    // Undoes the constructor's registrations first, so no key or lookup reaches a window being
    // torn down.
    qApp->removeEventFilter(this);
    setConnectionManagerDialog(nullptr);
    if (dm) {
        // The grid is detached before the pending row is cancelled, so it stops following the
        // table.
        DBGrid1->setDataset(nullptr);
        if (hosts().isEditing())
            hosts().cancel();
        // Restores the hook FormCreate replaced. The replacement captures this window and must not
        // outlive it.
        hosts().afterOpen = m_hostsAfterOpen;
    }
}

void TfConectar::buildWindow()
{
    // Names the widget and returns it with its own type, so each member keeps its exact class.
    auto make = [this](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    QVBoxLayout *body = bannerDialogBody(this, Image2, "Image2");
    Label1 = make(new QLabel(this), "Label1");
    setBannerTitleFont(Label1);
    Label11 = make(new QLabel(this), "Label11");
    Label11->setWordWrap(true);
    body->addWidget(Label1);
    body->addWidget(Label11);
    body->addSpacing(6);

    auto *middle = new QHBoxLayout;
    body->addLayout(middle, 1);

    auto *left = new QVBoxLayout;
    middle->addLayout(left, 3);
    Label2 = make(new QLabel(this), "Label2");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    left->addWidget(Label2);
    DBGrid1 = make(new DataGrid(this), "DBGrid1");
    // Makes an unsaved new row show blank cells.
    DBGrid1->setItemDelegate(new SavedConnectionCells(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setMinimumWidth(530);
    left->addWidget(DBGrid1, 1);
    auto *gridButtons = new QHBoxLayout;
    btNova = make(new QPushButton(this), "btNova");
    btExcluir = make(new QPushButton(this), "btExcluir");
    gridButtons->addWidget(btNova);
    gridButtons->addWidget(btExcluir);
    gridButtons->addStretch(1);
    left->addLayout(gridButtons);

    auto *right = new QVBoxLayout;
    middle->addSpacing(10);
    middle->addLayout(right, 2);
    auto *identity = new QFormLayout;
    Label10 = make(new QLabel(this), "Label10");
    edNome = make(new QLineEdit(this), "edNome");
    // Room for a descriptive name ("Sandbox (local MariaDB)") without scrolling it.
    edNome->setMinimumWidth(edNome->fontMetrics().averageCharWidth() * 32);
    identity->addRow(Label10, edNome);
    Label3 = make(new QLabel(this), "Label3");
    cbTipo = make(new QComboBox(this), "cbTipo");
    for (const ConnectionType &type : connectionTypes())
        cbTipo->addItem(QString::fromUtf16(type.label));
    identity->addRow(Label3, cbTipo);
    right->addLayout(identity);

    Panel2 = make(new QWidget(this), "Panel2");
    auto *fields = new QFormLayout(Panel2);
    fields->setContentsMargins(0, 0, 0, 0);
    auto field
        = [&](QLabel *&label, const char *labelName, QLineEdit *&edit, const char *editName) {
              label = make(new QLabel(Panel2), labelName);
              edit = make(new QLineEdit(Panel2), editName);
              fields->addRow(label, edit);
          };
    field(Label4, "Label4", edHost, "edHost");
    field(Label7, "Label7", edPorta, "edPorta");
    field(Label5, "Label5", edLogin, "edLogin");
    field(Label6, "Label6", edSenha, "edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    field(Label8, "Label8", edCharset, "edCharset");
    Label9 = make(new QLabel(Panel2), "Label9");
    auto *database = new QWidget(Panel2);
    auto *databaseLayout = new QHBoxLayout(database);
    databaseLayout->setContentsMargins(0, 0, 0, 0);
    // NoInsert means typing never adds an entry. The list is filled only by cbBancoDropDown when
    // it opens.
    cbBanco = make(new DropDownComboBox(database), "cbBanco");
    cbBanco->setEditable(true);
    cbBanco->setInsertPolicy(QComboBox::NoInsert);
    cbBanco->onDropDown = [this] { cbBancoDropDown(); };
    // Shares one row with cbBanco. cbTipoChange shows exactly one of the two, depending on whether
    // the type works on a file.
    edBanco = make(new QLineEdit(database), "edBanco");
    QAction *browse = edBanco->addAction(
        style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(browse, &QAction::triggered, this, &TfConectar::browseDatabaseFile);
    edBanco->hide();
    databaseLayout->addWidget(cbBanco);
    databaseLayout->addWidget(edBanco);
    fields->addRow(Label9, database);
    CheckBox1 = make(new QCheckBox(Panel2), "CheckBox1");
    // Checked by default. It decides whether Save keeps the password and whether the session
    // records it as saved.
    CheckBox1->setChecked(true);
    fields->addRow(QString(), CheckBox1);
    right->addWidget(Panel2);
    right->addStretch(1);

    auto *bar = new QHBoxLayout;
    body->addSpacing(6);
    body->addLayout(bar);
    btSalvar = make(new QPushButton(this), "btSalvar");
    btTestar = make(new QPushButton(this), "btTestar");
    btConectar = make(new QPushButton(this), "btConectar");
    btCriarBanco = make(new QPushButton(this), "btCriarBanco");
    btCancelar = make(new QPushButton(this), "btCancelar");
    for (QPushButton *button : { btSalvar, btTestar, btConectar, btCriarBanco })
        bar->addWidget(button);
    bar->addStretch(1);
    bar->addWidget(btCancelar);
    // Enter is the window's own business (it connects only while no row is being entered),
    // so no button may take it for itself.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Default only in look. Enter is caught by eventFilter before any button can take it.
    btConectar->setDefault(true);

    connect(btNova, &QPushButton::clicked, this, &TfConectar::btNovaClick);
    connect(btExcluir, &QPushButton::clicked, this, &TfConectar::btExcluirClick);
    connect(btSalvar, &QPushButton::clicked, this, &TfConectar::btSalvarClick);
    connect(btTestar, &QPushButton::clicked, this, &TfConectar::btTestarClick);
    connect(btConectar, &QPushButton::clicked, this, &TfConectar::btConectarClick);
    connect(btCriarBanco, &QPushButton::clicked, this, &TfConectar::btCriarBancoClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfConectar::btCancelarClick);
    // A type change swaps the database box and reloads its text from the current row.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { cbTipoChange(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // Double-clicking a row connects to it, just as Enter does.
        if (index.isValid())
            DBGrid1DblClick();
    });
}

void TfConectar::FormCreate()
{
    // Without dm only the captions, layout and widths are set; the table part below is skipped.
    setWindowTitle(textOf("dcon_titulo"));
    Label1->setText(textOf("dcon_l1"));
    Label11->setText(textOf("dcon_l2"));
    Label2->setText(textOf("dcon_l3"));
    Label10->setText(textOf("dcon_l4"));
    Label3->setText(textOf("dcon_l5"));
    Label4->setText(QStringLiteral("Host"));
    Label7->setText(textOf("dcon_l6"));
    Label5->setText(textOf("dcon_l7"));
    Label6->setText(textOf("dcon_l8"));
    Label8->setText(QStringLiteral("Charset"));
    Label9->setText(textOf("dcon_l9"));
    CheckBox1->setText(textOf("dcon_l10"));
    btNova->setText(textOf("dcon_b1"));
    btExcluir->setText(textOf("dcon_b2"));
    btSalvar->setText(textOf("dcon_b3"));
    btTestar->setText(textOf("dcon_b4"));
    btConectar->setText(textOf("dcon_b5"));
    btCriarBanco->setText(textOf("dcon_b6"));
    btCancelar->setText(textOf("dcon_b7"));
    // The name row and the fields below it are two forms; their captions line up.
    int captionWidth = 0;
    // All captions get the widest caption's width, so both forms' edit columns start at the same
    // x.
    for (QLabel *label : { Label10, Label3, Label4, Label7, Label5, Label6, Label8, Label9 })
        captionWidth = std::max(captionWidth, label->sizeHint().width());
    for (QLabel *label : { Label10, Label3, Label4, Label7, Label5, Label6, Label8, Label9 })
        label->setMinimumWidth(captionWidth);
    repaintNow();

    if (!dm)
        return;
    Image2->setPixmap(dm->imgVbanner.picture(0));
    // Drops the types buildWindow added. mysqlLabel becomes the only type, and its row is hidden.
    cbTipo->clear();
    Query &table = hosts();
    // The grid shows its own columns whenever the table is reopened.
    m_hostsAfterOpen = table.afterOpen;
    // Runs the table's previous hook first, then puts this grid's columns back after each reopen.
    table.afterOpen = [this](Dataset &dataset) {
        if (m_hostsAfterOpen)
            m_hostsAfterOpen(dataset);
        showSavedColumns();
    };
    // Reloads the fields on every row change and on every reset, which includes the reopen after a
    // save.
    connect(&table, &Dataset::currentRowChanged, this, [this] { Datasource1DataChange(); });
    connect(&table, &QAbstractItemModel::modelReset, this, [this] { Datasource1DataChange(); });
    // Reopened so the hook just installed runs once for this opening.
    table.close();
    table.open();
    DBGrid1->setDataset(&table);
    // Consulted before the grid leaves a row. DBGrid1LeaveRow decides whether it may leave.
    DBGrid1->setRowLeaveCheck([this](int row) { return DBGrid1LeaveRow(row); });
    showSavedColumns();
    {
        // Blocked so cbTipoChange does not run while the box is still being filled.
        const QSignalBlocker quiet(cbTipo);
        cbTipo->addItem(mysqlLabel);
        cbTipo->setCurrentIndex(0);
    }
    Label3->hide();
    cbTipo->hide();
}

void TfConectar::showSavedColumns()
{
    Query &table = hosts();
    // A table with no fields has nothing to hide or label yet.
    if (table.fieldCount() == 0)
        return;
    showOnlySavedColumns(table, managerColumns);
    table.setDisplayLabel(u"nome", textOf("dcon_gt1"));
    table.setDisplayLabel(u"banco", textOf("dcon_gt2"));
    table.setDisplayLabel(u"tipo", textOf("dcon_gt3"));
    table.setDisplayLabel(u"host", QStringLiteral("Host"));
    arrangeSavedColumnsLater(DBGrid1, managerColumns);
}

void TfConectar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs FormShow only on the first showing. Later showings keep the row and fields as they
    // were.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfConectar::FormShow()
{
    Query &table = hosts();
    // An empty list starts on an appended row while ModoConexao stays 'E'. Other methods tell that
    // row apart by the table's editing state.
    if (table.isEmpty()) {
        table.append();
        edNome->setText(textOf("dcon_b1"));
        edNome->setFocus();
    } else {
        Datasource1DataChange();
        DBGrid1->setFocus();
    }
    ModoConexao = 'E';
    btNova->setEnabled(true);
}

void TfConectar::Datasource1DataChange()
{
    // m_quiet is set around the window's own moves of the table. A row being entered, or none at
    // all, is never loaded either.
    if (m_quiet || !dm)
        return;
    Query &table = hosts();
    if (!table.isActive() || table.isEditing() || table.isEmpty())
        return;
    const QString type = table.asString(u"tipo");
    const QString name = table.asString(u"nome");
    // The type is set before cbTipoChange so the database text goes into the box for that type.
    cbTipo->setCurrentText(type);
    edNome->setText(name);
    edHost->setText(table.asString(u"host"));
    edPorta->setText(table.asString(u"porta"));
    edLogin->setText(table.asString(u"login"));
    // Looked up by connection name and type, with the stored column value passed as well.
    edSenha->setText(savedConnectionPassword(name, type, table.asString(u"senha")));
    edCharset->setText(table.asString(u"charset"));
    cbTipoChange();
    if (isFileType())
        edBanco->setText(table.asString(u"banco"));
    else
        cbBanco->setEditText(table.asString(u"banco"));
    if (ModoConexao == 'I') {
        ModoConexao = 'E';
        btNova->setEnabled(true);
    }
    // DBGrid1LeaveRow compares against this snapshot to see whether anything was edited.
    m_loadedFields = shownFields();
}

QStringList TfConectar::shownFields() const
{
    // Holds the password and whichever database box is shown, so a change to either counts as an
    // edit.
    return { edNome->text(), cbTipo->currentText(), edHost->text(), edPorta->text(),
        edLogin->text(), edSenha->text(), edCharset->text(), databaseForConnect() };
}

void TfConectar::discardNewRow()
{
    Query &table = hosts();
    {
        // The cancel moves the table, and m_quiet keeps that move from reloading the fields.
        const QScopedValueRollback quiet(m_quiet, true);
        if (table.isEditing())
            table.cancel();
    }
    ModoConexao = 'E';
    btNova->setEnabled(true);
}

bool TfConectar::DBGrid1LeaveRow(int row)
{
    Query &table = hosts();
    const bool newRow = ModoConexao == 'I';
    // Unchanged fields let the grid move on.
    if (shownFields() == m_loadedFields) {
        // An untouched New row is not a connection to keep.
        if (newRow)
            discardNewRow();
        return true;
    }
    const auto answer
        = Dialogs::messageBox(u"dcon_salvar_alteracoes", u"confirmacao", QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, { edNome->text() });
    if (answer == QMessageBox::No) {
        if (newRow)
            discardNewRow();
        return true;
    }
    // Any answer other than Yes or No, such as Cancel, keeps the grid on its row.
    if (answer != QMessageBox::Yes)
        return false;
    // Saving reopens the list, so the chosen row is found again by its name and type.
    const int nameColumn = table.fieldIndex(u"nome");
    const int typeColumn = table.fieldIndex(u"tipo");
    // `row` is read before saving because the save reopens the table and its indices may shift.
    const QString name = table.index(row, nameColumn).data(Qt::EditRole).toString();
    const QString type = table.index(row, typeColumn).data(Qt::EditRole).toString();
    try {
        btSalvarClick();
    } catch (...) {
        Failures::report(this, std::current_exception());
        return false;
    }
    for (int candidate = 0; candidate < table.recordCount(); ++candidate) {
        if (table.index(candidate, nameColumn).data(Qt::EditRole).toString() == name
            && table.index(candidate, typeColumn).data(Qt::EditRole).toString() == type) {
            table.moveTo(candidate);
            break;
        }
    }
    // The move has already been made above, or the save failed, so the grid must not move itself
    // as well.
    return false;
}

bool TfConectar::isFileType() const
{
    return isFileLabel(cbTipo->currentText());
}

void TfConectar::cbTipoChange()
{
    QString database;
    // The database text comes from the current table row, not from either box, so switching type
    // keeps the saved value.
    if (dm && hosts().isActive() && !hosts().isEmpty())
        database = hosts().asString(u"banco");
    const QString type = cbTipo->currentText();
    if (isFileLabel(type)) {
        cbBanco->hide();
        edBanco->clear();
        // Pipe-separated pairs of label and patterns, ending in an "all files" entry, as passed to
        // Dialogs::openFileName.
        m_edBancoFilter = (isSqliteLabel(type)
                                  ? QStringLiteral("SQLite/SQLite 3|*.db;*.db3;*.sqlite;*.sqlite3|")
                                  : QStringLiteral("Firebird/Interbase|*.fdb;*.gdb|"))
            + textOf("todos") + QStringLiteral("|*.*");
        edBanco->show();
        edBanco->setText(database);
        cbBanco->setCurrentIndex(-1);
    } else {
        cbBanco->show();
        edBanco->hide();
        edBanco->clear();
        cbBanco->setEditText(database);
    }
}

void TfConectar::browseDatabaseFile()
{
    // Opens at the file in the box. A cancelled dialog returns empty and leaves the box as it was.
    const QString file = Dialogs::openFileName(windowTitle(), edBanco->text(), m_edBancoFilter);
    if (!file.isEmpty())
        edBanco->setText(file);
}

void TfConectar::DBGrid1DblClick()
{
    btConectar->click();
}

void TfConectar::btNovaClick()
{
    // New stays disabled until the row is saved, discarded or removed, so only one new row exists
    // at a time.
    btNova->setEnabled(false);
    ModoConexao = 'I';
    edNome->setText(textOf("dcon_b1"));
    for (QLineEdit *edit : { edHost, edPorta, edLogin, edSenha, edCharset, edBanco })
        edit->clear();
    cbBanco->setCurrentIndex(-1);
    cbBanco->show();
    cbBanco->clearEditText();
    // Empties the list left over from another server, so opening it fetches names again.
    cbBanco->clear();
    edNome->setFocus();
    Query &table = hosts();
    // A new row that was never saved (an empty list starts on one) makes way for this one.
    if (table.isEditing())
        table.cancel();
    // The snapshot is taken after the append, so a new row left as it is counts as unchanged and
    // is discarded on leaving.
    table.append();
    m_loadedFields = shownFields();
}

void TfConectar::moveToRow(int row)
{
    Query &table = hosts();
    if (table.isEmpty())
        return;
    // Clamps to the last row: row 5 in a table of 3 rows moves to row 2.
    table.moveTo(std::min(row, table.recordCount() - 1));
}

void TfConectar::btExcluirClick()
{
    Query &table = hosts();
    // The question names what goes (a new row not saved yet by the name typed), and Enter keeps
    // it.
    const QString name
        = table.isEmpty() || table.isEditing() ? edNome->text() : table.asString(u"nome");
    if (!Dialogs::confirmIrreversible(u"dcon_exc_con", u"confirmacao", { name }))
        return;
    // The index is kept so the row that takes the removed one's place becomes current.
    const int row = table.recNo();
    std::optional<SavedConnection> removed;
    {
        const QScopedValueRollback quiet(m_quiet, true);
        if (!table.isEmpty()) {
            // Only a saved row has a stored password to forget. A row being entered is just
            // removed.
            if (!table.isEditing())
                removed = SavedConnection { table.asString(u"nome"), table.asString(u"tipo") };
            table.remove();
        }
    }
    if (ModoConexao == 'I') {
        ModoConexao = 'E';
        btNova->setEnabled(true);
    }
    // Refreshes the database box and the fields from whichever row is current after the removal.
    cbTipoChange();
    Datasource1DataChange();
    if (!table.isEmpty()) {
        {
            const QScopedValueRollback quiet(m_quiet, true);
            moveToRow(row);
        }
        Datasource1DataChange();
    }
    if (removed)
        forgetPasswordOfLastRow(*dm->dbVexaAdmin, *removed);
}

void TfConectar::btSalvarClick()
{
    // Normalised first so both the saved row and the later search for it hold the same port text.
    edPorta->setText(normalisedPort(edPorta->text()));
    Query &table = hosts();
    const int row = table.recNo();
    std::optional<SavedConnection> previous;
    // The identity before editing. It is used to forget the password stored under an old name or
    // type.
    if (!table.isEditing() && !table.isEmpty())
        previous = SavedConnection { table.asString(u"nome"), table.asString(u"tipo") };

    const QString name = edNome->text();
    const QString type = cbTipo->currentText();
    const QString password = edSenha->text();
    KeptPassword kept
        = keepSavedPassword({ name, type }, CheckBox1->isChecked() ? password : QString());
    // The settings file never holds a password in clear: without a secret store it is kept
    // for this run only.
    const bool sessionOnly = !kept.column.isEmpty();
    // The column is cleared either way, so the password column is always written blank.
    kept.column.clear();
    // Same order as savedFields. moveToSaved relies on that order to find the row again.
    const QStringList saved { type, name, edHost->text(), edPorta->text(), edLogin->text(),
        edCharset->text(), isFileType() ? edBanco->text() : cbBanco->currentText() };
    {
        const QScopedValueRollback quiet(m_quiet, true);
        // A new row is already being appended. A saved one has to be put into edit mode first.
        if (ModoConexao != 'I')
            table.edit();
        for (qsizetype i = 0; i < saved.size(); ++i)
            table.setValue(savedFields[i], saved[i]);
        table.setValue(u"senha", kept.column);
        table.setValue(u"status", QStringLiteral("salvo"));
        table.post();
        // Reopened after posting, so the grid shows the stored order and values.
        table.close();
        table.open();
    }
    if (ModoConexao == 'I')
        ModoConexao = 'E';

    // A password not to be kept, or one under the connection's old name or type, must not
    // stay behind for the next connection of that name.
    if (!kept.inSecretStore && !sessionOnly)
        forgetPasswordOfLastRow(*dm->dbVexaAdmin, { name, type }, 1);
    if (previous && (previous->name != name || previous->type != type))
        forgetPasswordOfLastRow(*dm->dbVexaAdmin, *previous);
    // Keeps the password for this run only when there is no other place for it. An empty string is
    // passed otherwise.
    keepPasswordForSession({ name, type }, sessionOnly ? password : QString());

    if (!btNova->isEnabled())
        btNova->setEnabled(true);
    cbTipoChange();
    if (!table.isEmpty()) {
        {
            // The list is sorted by name: the row just saved may sit elsewhere now, and the
            // next Connect must go to it.
            const QScopedValueRollback quiet(m_quiet, true);
            // Looks the row up by all seven saved values. If none matches, it falls back to the
            // old index.
            if (!moveToSaved(saved))
                moveToRow(row);
        }
        Datasource1DataChange();
    }
    if (sessionOnly)
        Dialogs::messageBox(u"dcmdb_senha_sessao", u"atencao", QMessageBox::Warning);
}

bool TfConectar::moveToSaved(const QStringList &saved)
{
    Query &table = hosts();
    // Each candidate becomes current while it is checked, so a failed search leaves the last row
    // current.
    for (int candidate = 0; candidate < table.recordCount(); ++candidate) {
        table.moveTo(candidate);
        bool same = true;
        for (qsizetype i = 0; same && i < saved.size(); ++i)
            same = table.asString(savedFields[i]) == saved[i];
        if (same)
            return true;
    }
    return false;
}

std::optional<QString> TfConectar::promptedPassword() const
{
    // No prompt when a password is typed or the type is SQLite. A cancelled prompt gives an empty
    // password, not the box's text.
    if (!edSenha->text().trimmed().isEmpty() || cbTipo->currentText().contains(u"SQLite"))
        return std::nullopt;
    return Dialogs::inputText(textOf("senha"), textOf("digite_senha"), QString(), true)
        .value_or(QString());
}

QString TfConectar::databaseForConnect() const
{
    // A blank box leaves the choice to the type (the server's own catalogue database for
    // MariaDB/MySQL).
    if (!edBanco->isHidden())
        return edBanco->text();
    if (!cbBanco->isHidden())
        return cbBanco->currentText();
    return {};
}

void TfConectar::fillAuxiliaryConnection(const QString &password, const QString &database)
{
    edPorta->setText(normalisedPort(edPorta->text()));
    // The character set stays out of the parameters and goes in only as a Codepage property, and
    // only when it is not blank.
    ConnectParameters parameters { cbTipo->currentText(), edHost->text(), edPorta->text(),
        edLogin->text(), password, QString(), database };
    applyConnectParameters(*ConexaoAuxiliar, parameters);
    QStringList properties;
    if (const QString charset = clientCharsetOf(edCharset->text()); !charset.trimmed().isEmpty())
        properties << QStringLiteral("Codepage=") + charset;
    ConexaoAuxiliar->setProperties(properties);
    // Auto-commit is turned off on the auxiliary connection.
    ConexaoAuxiliar->setAutoCommit(false);
}

void TfConectar::btTestarClick()
{
    const QString password = promptedPassword().value_or(edSenha->text());
    AuxiliaryConnection auxiliary;
    WaitCursor wait;
    try {
        fillAuxiliaryConnection(password, databaseForConnect());
        // Connects and disconnects again, only to prove the settings work.
        waitForServer(*ConexaoAuxiliar, [](Session &session) {
            session.connect();
            session.disconnect();
        });
        // The cursor is restored before the message so it is normal while the box is open.
        wait.restore();
        Dialogs::messageBox(u"dcon_c1", u"mensagem", QMessageBox::Information);
    } catch (const SqlError &error) {
        // Only SqlError is caught. Any other exception leaves this method.
        ConexaoAuxiliar.reset();
        wait.restore();
        Dialogs::errorBox(u"men_sistema", error.message(), textOf("erro_conectar"));
    }
}

// Never raises: a server that cannot be reached leaves the list as it was, without a word.
void TfConectar::cbBancoDropDown()
{
    AuxiliaryConnection auxiliary;
    WaitCursor wait;
    try {
        // The server's own catalogue database always exists, whatever the box holds.
        fillAuxiliaryConnection(edSenha->text(), QString());
        QStringList names;
        waitForServer(*ConexaoAuxiliar, [&](Session &session) {
            session.connect();
            names = session.catalogNames();
        });
        // The typed text survives the refill. Index -1 keeps the refill from picking a name of its
        // own.
        const QString typed = cbBanco->currentText();
        cbBanco->clear();
        cbBanco->addItems(names);
        cbBanco->setCurrentIndex(-1);
        if (!typed.trimmed().isEmpty())
            cbBanco->setEditText(typed);
    } catch (...) {
    }
}

void TfConectar::connectFailed()
{
    // Nothing of a failed attempt may carry over into the next connect: the main window's
    // connect keeps whatever port and character set it finds on the connection.
    qrAuxiliar->setConnection(nullptr);
    qrMetadados->setConnection(nullptr);
    waitForServer(*Conexao, [](Session &session) { session.disconnect(); });
    // A fresh connection replaces the failed one, set to read-committed isolation, with the script
    // processor pointed at it.
    Conexao = std::make_unique<Connection>();
    Conexao->setIsolation(Connection::Isolation::ReadCommitted);
    ProcessadorScript->setConnection(Conexao.get());
    Conectado = false;
}

void TfConectar::btConectarClick()
{
    // Prompting comes before the wait cursor so the prompt is shown with a normal cursor.
    const std::optional<QString> prompted = promptedPassword();
    const QString password = prompted.value_or(edSenha->text());
    WaitCursor wait;
    try {
        edPorta->setText(normalisedPort(edPorta->text()));
        const QString label = cbTipo->currentText();
        ConnectParameters parameters { label, edHost->text(), edPorta->text(), edLogin->text(),
            password, edCharset->text(), databaseForConnect() };
        const QString family = applyConnectParameters(*Conexao, parameters);
        if (family == u"firebird") {
            try {
                // An empty reader is reported through the same path as a failed read: a warning,
                // after which connecting goes on.
                if (!firebirdVersionReader())
                    throw SqlError(QStringLiteral("no Firebird service manager client"));
                VersaoDoServidor = firebirdVersionReader()(Conexao->hostName().trimmed(),
                    Conexao->port(), Conexao->user(), Conexao->password());
            } catch (const SqlError &error) {
                wait.restore();
                Dialogs::messageBox(u"men_sistema", u"aviso", QMessageBox::Warning, QMessageBox::Ok,
                    Dialogs::errorArguments(error.message(), textOf("erro_extr_usuarios")));
            }
            VersaoDoServidor = reorderFirebirdVersion(VersaoDoServidor);
        }
        waitForServer(*Conexao, [](Session &session) { session.connect(); });
        // The session is started only after connect succeeds. TipoBanco and TipoConexao change
        // only on success as well.
        startServerSession(family);
        setSessionPasswordSaved(CheckBox1->isChecked() && !password.isEmpty());
        wait.restore();
        Dialogs::messageBox(u"dcon_c1", u"mensagem", QMessageBox::Information);
        TipoBanco = family;
        TipoConexao = label;
        done(QDialog::Accepted);
    } catch (const SqlError &error) {
        wait.restore();
        connectFailed();
        Dialogs::errorBox(u"men_sistema", error.message(), textOf("erro_conectar"));
        // The window closes on failure as well, rejected, after connectFailed has reset the main
        // connection.
        done(QDialog::Rejected);
    }
}

void TfConectar::btCriarBancoClick()
{
    {
        AuxiliaryConnection auxiliary;
        // Sets the global type to MySQL before the opener runs, whatever row is current.
        TipoConexao = mysqlLabel;
        ConexaoAuxiliar->setProtocol(QStringLiteral("mysql-5"));
        ConexaoAuxiliar->setIsolation(Connection::Isolation::ReadCommitted);
        if (createDatabaseDialogOpener())
            createDatabaseDialogOpener()(TipoConexao);
    }
    // Refreshes the database box from the current row once the create dialog returns.
    cbTipoChange();
}

void TfConectar::btCancelarClick()
{
    done(QDialog::Rejected);
}

bool TfConectar::FormKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter connects, except while a row is being entered, when it does nothing at all.
        if (!hosts().isEditing())
            btConectar->click();
        // Enter is swallowed even while a row is being entered, so no button and no editor acts on
        // it.
        return true;
    }
    if (key == Qt::Key_Escape) {
        done(QDialog::Rejected);
        return true;
    }
    // Every other key goes on to the control that has the focus.
    return false;
}

bool TfConectar::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the whole application, so it sees every key press and must return
    // early for everything else.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Keys for this window only (an open drop-down list is a window of its own).
    auto *widget = static_cast<QWidget *>(watched);
    // Only presses in this window, while it is visible and dm exists, count as window keys.
    if (widget->window() != this || !isVisible() || !dm)
        return false;
    return FormKeyDown(static_cast<QKeyEvent *>(event)->key());
}
