/*
 * A window where the user designs a new table as rows of an in-memory dataset, edits them in a
 * grid, and has the CREATE script built and run for the engine in TipoBanco. The constructor
 * builds the widgets, then FormCreate sets the texts, creates the dataset and binds it to the
 * grid. Each show the application makes runs FormShow, which hides the columns and controls the
 * engine does not use. The dataset's hooks drive the rows: entering insert state fills defaults,
 * every post first runs checkDesignRow, and posts and deletes refresh the field count.
 * btNtabelaClick reuses the single window recorded in fCriarMultiTabelas.
 */
#include "uCriarMultiTabelas.h"

#include "core/ApplicationTitle.h"
#include "core/DataUtils.h"
#include "core/Icons.h"
#include "core/LanguageTexts.h"
#include "core/TextUtils.h"
#include "core/uDados.h"
#include "schema/FormControls.h"
#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/MemDataset.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/db/SqlText.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "schema/DesignGridDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The design grid's columns after the hidden row identity: field, title key (or a fixed
// title), width.
struct GridColumn
{
    const char *field;
    const char *titleKey; // nullptr: the fixed title
    const char *fixedTitle;
    int width;
};
// This order is the visual column order. createDataset moves each field's section to visual
// positions 1 to 15 in turn, and the widths are in pixels.
const GridColumn gridColumns[] = {
    { "pk", "dctab_g1", nullptr, 28 },
    { "uk", "dctab_g2", nullptr, 28 },
    { "indx", "dctab_g3", nullptr, 28 },
    { "nn", nullptr, "NN", 28 },
    { "ai", nullptr, "AI", 28 },
    { "campo", "dctab_g4", nullptr, 200 },
    { "tipo", "dctab_g5", nullptr, 180 },
    { "tamanho", "dctab_g6", nullptr, 80 },
    { "decimal", "dctab_g7", nullptr, 80 },
    { "atributos", "dctab_g8", nullptr, 150 },
    { "charset", "dctab_g9", nullptr, 120 },
    { "collation", "dctab_g10", nullptr, 120 },
    { "valor_computado", "dctab_g11", nullptr, 200 },
    { "valor_padrao", "dctab_g12", nullptr, 200 },
    { "comentario", "dctab_g13", nullptr, 200 },
};

// This comma text feeds commaTextList for the type pick list. A type name holding a blank is
// written in double quotes within the text.
const char *const mySqlTypes
    = "INT,VARCHAR,CHAR,TEXT,DATE,TIME,DOUBLE,BOOLEAN,TINYINT,BLOB,SMALLINT,MEDIUMINT,BIGINT,"
      "DECIMAL,FLOAT,REAL,BIT,SERIAL,DATETIME,TIMESTAMP,YEAR,TINYTEXT,MEDIUMTEXT,LONGTEXT,BINARY,"
      "VARBINARY,TINYBLOB,MEDIUMBLOB,LONGBLOB,ENUM,SET,GEOMETRY,POINT,LINESTRING,POLYGON,"
      "MULTIPOINT,MULTILINESTRING,MULTIPOLYGON,GEOMETRYCOLLECTION";
const char *const sqliteTypes = "NONE,BLOB,BOOLEAN,CHAR,DATE,DATETIME,INT,INTEGER,NUMERIC,REAL,"
                                "TEXT,VARCHAR";
const char *const postgreSqlTypes
    = "ABSTIME,ACLITEM,BIGINT,BIGSERIAL,BIT,BOOL,BOOLEAN,BOX,BPCHAR,BYTEA,CHAR,CHARACTER,"
      "\"CHARACTER VARYING\",CID,CIDR,CIRCLE,DATE,\"DOUBLE PRECISION\",FLOAT4,FLOAT8,GTSVECTOR,"
      "INET,INT2,INT2VECTOR,INT4,INT8,INTEGER,INTERVAL,LINE,LSEG,MACADDR,MONEY,NAME,NUMERIC,OID,"
      "OIDVECTOR,PATH,POINT,POLYGON,REFCURSOR,REGCLASS,REGCONFIG,REGDICTIONARY,REGOPER,"
      "REGOPERATOR,REGPROC,REGPROCEDURE,REGTYPE,RELTIME,SERIAL,SMALLINT,SMGR,TEXT,TID,TIME,"
      "TIMESTAMP,TIMESTAMPTZ,TIMETZ,TINTERVAL,TSQUERY,TSVECTOR,TXID_SNAPSHOT,UNKNOWN,UUID,VARBIT,"
      "VARCHAR,XID,XML,_ABSTIME,_ACLITEM,_BIGINT,_BIT,_BOOL,_BOX,_BPCHAR,_BYTEA,_CHAR,_CID,_CIDR,"
      "_CIRCLE,_DATE,_FLOAT4,_FLOAT8,_GTSVECTOR,_INET,_INT2,_INT2VECTOR,_INT4,_INT8,_INTERVAL,"
      "_LINE,_LSEG,_MACADDR,_MONEY,_NAME,_NUMERIC,_OID,_OIDVECTOR,_PATH,_POINT,_POLYGON,"
      "_REFCURSOR,_REGCLASS,_REGCONFIG,_REGDICTIONARY,_REGOPER,_REGOPERATOR,_REGPROC,"
      "_REGPROCEDURE,_REGTYPE,_RELTIME,_TEXT,_TID,_TIME,_TIMESTAMP,_TIMESTAMPTZ,_TIMETZ,"
      "_TINTERVAL,_TSQUERY,_TSVECTOR,_TXID_SNAPSHOT,_UUID,_VARBIT,_VARCHAR,_XID,_XML";
const char *const firebirdTypes = "BLOB,CHAR,NUMERIC,DECIMAL,\"DOUBLE PRECISION\",FLOAT,BIGINT,"
                                  "INTEGER,SMALLINT,DATE,TIME,TIMESTAMP,VARCHAR";

// The Firebird character sets and collations. Nothing reads them from a server yet, so the
// lists are empty and a row with a character set loses its collation.
const QList<QPair<QString, QString>> firebirdCharCollations;

// This order matches the text pointers in currentRow and setCurrentRow, which pair them by index.
// Reordering one list without the others sends values to the wrong fields.
const char *const textFields[] = { "campo", "tipo", "tamanho", "decimal", "valor_computado",
    "valor_padrao", "collation", "charset", "atributos", "comentario" };

// What a cell of the design grid explains when the pointer rests on it.
QString cellHint(const QString &field)
{
    if (field == u"pk")
        return textOf("dctab_c8");
    if (field == u"uk")
        return textOf("dctab_c9");
    if (field == u"indx")
        return textOf("dctab_c10");
    if (field == u"nn")
        return QStringLiteral("Not Null");
    if (field == u"ai")
        return textOf("dctab_c11");
    // Only MySQL's type cell has a hint, with sample SET and ENUM values. Every other field gives
    // empty text.
    if (field == u"tipo" && TipoBanco == u"mysql")
        return textOf("dctab_c12") + crlf + textOf("dctab_c13") + crlf
            + QStringLiteral("SET('a','b','c')") + crlf + QStringLiteral("ENUM('a','b','c')")
            + crlf;
    return QString();
}

} // namespace

// The tabs are added in order, design then script, before the tab-change handler is connected.
// FormCreate runs last because it fills the widgets and binds the dataset.
TfCriarMultiTabelas::TfCriarMultiTabelas(QWidget *owner)
    : QWidget(owner,
        Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fCriarMultiTabelas"));
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(800, 600);
    auto *layout = new QVBoxLayout(this);
    buildHeader(layout);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1, 1);
    buildDesignTab();
    TabSheet2 = named(new QWidget(PageControl1), "TabSheet2");
    PageControl1->addTab(TabSheet2, QString());
    buildScriptTab();
    buildStatusBar(layout);
    // Switching tabs runs the page's show step. For the design tab, that re-enables the names
    // panel and focuses the table name.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() == TabSheet1)
            TabSheet1Show();
        else if (PageControl1->currentWidget() == TabSheet2)
            TabSheet2Show();
    });
    resize(1000, 640);
    FormCreate();
}

TfCriarMultiTabelas::~TfCriarMultiTabelas()
{
    // The grid must let go of the rows before they go.
    GridDesignTabela->setDataset(nullptr);
}

void TfCriarMultiTabelas::buildHeader(QVBoxLayout *layout)
{
    Label2 = named(new QLabel(this), "Label2");
    QFont title = Label2->font();
    title.setBold(true);
    // The title is bold, at 1.3 times the label's size.
    title.setPointSizeF(title.pointSizeF() * 1.3);
    Label2->setFont(title);
    Label11 = named(new QLabel(this), "Label11");
    layout->addWidget(Label2);
    layout->addWidget(Label11);
}

void TfCriarMultiTabelas::buildDesignTab()
{
    TabSheet1 = named(new QWidget(PageControl1), "TabSheet1");
    PageControl1->addTab(TabSheet1, QString());
    auto *layout = new QGridLayout(TabSheet1);

    Panel7 = named(new QWidget(TabSheet1), "Panel7");
    auto *names = new QGridLayout(Panel7);
    names->setContentsMargins(0, 0, 0, 0);
    Label5 = named(new QLabel(Panel7), "Label5");
    edNomeTabela = named(new QLineEdit(Panel7), "edNomeTabela");
    Label6 = named(new QLabel(Panel7), "Label6");
    cbColacao = named(new QComboBox(Panel7), "cbColacao");
    cbColacao->setEditable(true);
    Label7 = named(new QLabel(Panel7), "Label7");
    cbEngine = named(new QComboBox(Panel7), "cbEngine");
    cbEngine->setEditable(true);
    cbEngine->addItems({ QStringLiteral("ARCHIVE"), QStringLiteral("CSV"), QStringLiteral("InnoDB"),
        QStringLiteral("MEMORY"), QStringLiteral("MERGE"), QStringLiteral("MyISAM") });
    cbEngine->setCurrentText(QStringLiteral("InnoDB"));
    names->addWidget(Label5, 0, 0);
    names->addWidget(edNomeTabela, 1, 0);
    names->addWidget(Label6, 0, 1);
    names->addWidget(cbColacao, 1, 1);
    names->addWidget(Label7, 0, 2);
    names->addWidget(cbEngine, 1, 2);
    names->setColumnStretch(0, 2);
    names->setColumnStretch(1, 1);
    names->setColumnStretch(2, 1);
    layout->addWidget(Panel7, 0, 0);

    Label9 = named(new QLabel(TabSheet1), "Label9");
    edComentario = named(new QPlainTextEdit(TabSheet1), "edComentario");
    edComentario->setMaximumHeight(60);
    layout->addWidget(Label9, 1, 0);
    layout->addWidget(edComentario, 2, 0);

    auto *bar = new QHBoxLayout;
    // The lambda creates a flat button in the member passed by reference, adds it to the bar, and
    // wires its click to the handler.
    const auto button = [this, bar](QToolButton *&member, const char *name, const char *themeIcon,
                            void (TfCriarMultiTabelas::*handler)()) {
        member = named(new QToolButton(TabSheet1), name);
        member->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon)));
        member->setAutoRaise(true);
        bar->addWidget(member);
        connect(member, &QToolButton::clicked, this, handler);
    };
    // The bar's buttons in order: up, down, insert, append, delete and save.
    button(SpeedButton1, "SpeedButton1", "go-up", &TfCriarMultiTabelas::SpeedButton1Click);
    button(SpeedButton2, "SpeedButton2", "go-down", &TfCriarMultiTabelas::SpeedButton2Click);
    button(SpeedButton3, "SpeedButton3", "insert-object", &TfCriarMultiTabelas::SpeedButton3Click);
    button(SpeedButton4, "SpeedButton4", "list-add", &TfCriarMultiTabelas::SpeedButton4Click);
    button(SpeedButton5, "SpeedButton5", "list-remove", &TfCriarMultiTabelas::SpeedButton5Click);
    button(SpeedButton6, "SpeedButton6", "document-save", &TfCriarMultiTabelas::SpeedButton6Click);
    bar->addStretch(1);
    btAjuda = named(new QToolButton(TabSheet1), "btAjuda");
    connect(btAjuda, &QToolButton::clicked, this, &TfCriarMultiTabelas::btAjudaClick);
    bar->addWidget(btAjuda);
    SpeedButton8 = named(new QToolButton(TabSheet1), "SpeedButton8");
    SpeedButton8->setIcon(Icons::icon(Icons::Picture::Exit));
    SpeedButton8->setAutoRaise(true);
    // Exit goes through close(), so closeEvent still asks about unsaved rows.
    connect(SpeedButton8, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(SpeedButton8);
    layout->addLayout(bar, 3, 0);

    GridDesignTabela = named(new DataGrid(TabSheet1), "GridDesignTabela");
    GridDesignTabela->setReadOnly(false);
    GridDesignTabela->setCtrlShiftMultiSelect(true);
    // The delegate asks pickItems for a cell's pick list and cellHint for its hint text.
    GridDesignTabela->setItemDelegate(new DesignGridDelegate(
        GridDesignTabela,
        [this](const QString &field, QStringList &items) { return pickItems(field, items); },
        [](const QString &field) { return cellHint(field); }));
    // The row numbers stay visible at the left.
    GridDesignTabela->verticalHeader()->setVisible(true);
    layout->addWidget(GridDesignTabela, 4, 0);
    layout->setRowStretch(4, 1);
}

void TfCriarMultiTabelas::buildStatusBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout;
    const auto label = [this, bar](QLabel *&member, const char *name) {
        member = named(new QLabel(this), name);
        bar->addWidget(member);
    };
    label(Label37, "Label37");
    label(lbNumCampos, "lbNumCampos");
    // This placeholder has the four-digit form that showRowCount writes.
    lbNumCampos->setText(QStringLiteral("0000"));
    label(Label23, "Label23");
    label(lbServidor, "lbServidor");
    label(Label24, "Label24");
    label(lbBanco, "lbBanco");
    Bevel10 = named(new QFrame(this), "Bevel10");
    // The cast reaches QFrame's shape setting through the member's declared type.
    static_cast<QFrame *>(Bevel10)->setFrameShape(QFrame::VLine);
    bar->addWidget(Bevel10);
    label(Image6, "Image6");
    label(Label38, "Label38");
    label(lbEsquema, "lbEsquema");
    // The schema part starts hidden. For postgresql, FormCreate shows the separator, the icon and
    // the caption, while lbEsquema stays hidden.
    for (QWidget *schema : { Bevel10, static_cast<QWidget *>(Image6),
             static_cast<QWidget *>(Label38), static_cast<QWidget *>(lbEsquema) })
        schema->hide();
    bar->addStretch(1);
    layout->addLayout(bar);
}

void TfCriarMultiTabelas::btNtabelaClick(QWidget *owner)
{
    // A window of this class that still exists is reused; otherwise a new one is made and
    // recorded.
    auto *window = qobject_cast<TfCriarMultiTabelas *>(fCriarMultiTabelas.data());
    if (!window) {
        window = new TfCriarMultiTabelas(owner);
        fCriarMultiTabelas = window;
        // Only a new window is centred on its owner: the owner's frame centre minus the window's
        // own centre gives its top-left corner.
        if (owner)
            window->move(owner->frameGeometry().center() - window->rect().center());
    }
    // A minimized window is restored before it is raised, and the design tab is always selected.
    if (window->isMinimized())
        window->showNormal();
    window->PageControl1->setCurrentWidget(window->TabSheet1);
    window->show();
    window->raise();
    window->activateWindow();
}

void TfCriarMultiTabelas::FormCreate()
{
    Label2->setText(textOf("dctab_l1"));
    Label11->setText(textOf("dctab_l2"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), textOf("dctab_l3"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet2), textOf("dctab_l4"));
    const std::pair<QLabel *, const char *> captions[]
        = { { Label5, "dctab_l5" }, { Label6, "dctab_l6" }, { Label7, "dctab_l7" },
              { Label9, "dctab_l8" }, { Label23, "dctab_l9" }, { Label24, "dctab_l10" },
              { Label38, "dctab_l11" }, { Label37, "dctab_l12" } };
    for (const auto &[label, key] : captions)
        label->setText(textOf(key));
    const std::pair<QToolButton *, const char *> hints[] = { { SpeedButton1, "dctab_b1" },
        { SpeedButton2, "dctab_b2" }, { SpeedButton3, "dctab_b3" }, { SpeedButton4, "dctab_b4" },
        { SpeedButton5, "dctab_b5" }, { SpeedButton6, "dctab_b6" }, { SpeedButton8, "sair" } };
    for (const auto &[button, key] : hints)
        button->setToolTip(textOf(key));
    btAjuda->setText(textOf("ajuda"));

    const QString version = VersaoDoServidor;
    // SQLite or a missing connection shows only the version; otherwise the text is host@version.
    lbServidor->setText(
        TipoBanco == u"sqlite" || !Conexao ? version : Conexao->hostName() + u'@' + version);
    if (TipoBanco == u"postgresql") {
        for (QWidget *schema :
            { Bevel10, static_cast<QWidget *>(Image6), static_cast<QWidget *>(Label38) })
            schema->show();
    }
    setWindowTitle(applicationTitle() + QStringLiteral(" ::: ") + Label2->text());
    // The dataset has to exist before any show runs FormShow, whose hideColumn calls act on its
    // fields.
    createDataset();
    if (TipoBanco == u"mysql") {
        cbColacao->clear();
        // For MySQL only, the server's collation list is loaded and the database's default
        // collation is selected.
        cbColacao->addItems(commaTextList(u',' + ListaColacoes));
        cbColacao->setCurrentText(databaseCollation());
    }
    ScriptAlterado = false;
}

// The shown database's default collation, so that new tables match the database's character
// set (a utf8mb4 database would otherwise get utf8mb3 tables); "utf8_general_ci" when the
// server cannot say.
QString TfCriarMultiTabelas::databaseCollation()
{
    const QString fallback = QStringLiteral("utf8_general_ci");
    // With no connection, a closed one, or no current database, the fallback is returned without a
    // query.
    if (!Conexao || !Conexao->isConnected() || Conexao->database().isEmpty())
        return fallback;
    try {
        const ResultSet rows = queryWaiting(
            QStringLiteral("SELECT DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA WHERE "
                           "SCHEMA_NAME = ")
            + quoteLiteral(*Conexao, Conexao->database()));
        // The first row's name is used only when it is not empty.
        if (!rows.rows.isEmpty() && !rows.rows.first().value(0).toString().isEmpty())
            return rows.rows.first().value(0).toString();
    } catch (const std::exception &) {
    }
    // The fallback is also reached on an empty answer, an empty name, or any std::exception from
    // the query.
    return fallback;
}

void TfCriarMultiTabelas::createDataset()
{
    // A fresh dataset replaces any earlier one, and its hooks capture this window.
    MultiCreateTables = std::make_unique<MemDataset>();
    MemDataset &rows = *MultiCreateTables;
    // Field order: linha at index 0, the five flags at 1 to 5, then the ten texts with their sizes
    // at 6 to 15.
    rows.addField(QStringLiteral("linha"), FieldType::Integer);
    for (const char *flag : { "pk", "uk", "indx", "nn", "ai" })
        rows.addField(QString::fromLatin1(flag), FieldType::Boolean);
    const std::pair<const char *, int> texts[] = { { "campo", 150 }, { "tipo", 150 },
        { "tamanho", 6 }, { "decimal", 6 }, { "valor_computado", 255 }, { "valor_padrao", 255 },
        { "collation", 150 }, { "charset", 150 }, { "atributos", 150 }, { "comentario", 255 } };
    for (const auto &[name, size] : texts)
        rows.addField(QString::fromLatin1(name), FieldType::String, size);
    rows.createDataset();
    rows.setFieldVisible(u"linha", false);
    // Defaults are filled when the dataset enters insert state, so they are the new row's starting
    // values before the user types.
    rows.onStateChange = [this](Dataset &dataset) {
        if (dataset.state() == Dataset::State::Insert)
            MultiCreateTablesAfterInsert();
    };
    // Every post passes through the row check, including the posts moveRow makes.
    rows.beforePost = [this](Dataset &) { MultiCreateTablesBeforePost(); };
    rows.afterPost = [this](Dataset &) { showRowCount(); };
    rows.afterDelete = [this](Dataset &) { showRowCount(); };

    GridDesignTabela->setDataset(&rows);
    // The grid shows the fields in the order the columns are listed.
    QHeaderView *header = GridDesignTabela->horizontalHeader();
    int visual = 0;
    for (const GridColumn &column : gridColumns) {
        const QString field = QString::fromLatin1(column.field);
        const int index = rows.fieldIndex(field);
        rows.setDisplayLabel(index,
            column.titleKey ? textOf(column.titleKey) : QString::fromLatin1(column.fixedTitle));
        // visual starts at 0, where linha stays. Moving sections leaves field indexes unchanged,
        // so 'atributos', field 14, goes to visual position 10, after 'decimal'.
        header->moveSection(header->visualIndex(index), ++visual);
        GridDesignTabela->setColumnWidth(index, column.width);
    }
    GridDesignTabela->widenColumnsToTitles();
}

// Hidden through the field, as `linha` is: the grid sets its columns from the fields again
// whenever the rows are reloaded.
void TfCriarMultiTabelas::hideColumn(const char *field)
{
    MultiCreateTables->setFieldVisible(QString::fromLatin1(field), false);
}

void TfCriarMultiTabelas::FormShow()
{
    // The label shows the connection's current database, or stays empty without a connection.
    lbBanco->setText(Conexao ? Conexao->database() : QString());
    if (TipoBanco == u"mysql") {
        // MySQL hides only charset and computed value. The other engines also hide controls and
        // columns they do not use.
        hideColumn("charset");
        hideColumn("valor_computado");
    } else if (TipoBanco == u"sqlite") {
        for (QWidget *control : { static_cast<QWidget *>(Label6), static_cast<QWidget *>(cbColacao),
                 static_cast<QWidget *>(Label7), static_cast<QWidget *>(cbEngine),
                 static_cast<QWidget *>(Label9), static_cast<QWidget *>(edComentario) })
            control->hide();
        for (const char *field : { "atributos", "charset", "valor_computado", "comentario" })
            hideColumn(field);
    } else if (TipoBanco == u"postgresql") {
        for (QWidget *control : { static_cast<QWidget *>(Label6), static_cast<QWidget *>(cbColacao),
                 static_cast<QWidget *>(Label7), static_cast<QWidget *>(cbEngine) })
            control->hide();
        for (const char *field : { "ai", "atributos", "charset", "collation", "valor_computado" })
            hideColumn(field);
    } else if (TipoBanco == u"firebird") {
        for (QWidget *control : { static_cast<QWidget *>(Label6), static_cast<QWidget *>(cbColacao),
                 static_cast<QWidget *>(Label7), static_cast<QWidget *>(cbEngine) })
            control->hide();
        // Firebird reuses the attributes column for the subtype, retitled 'Subtipo'. Its pick list
        // there is BINARY and TEXT.
        MultiCreateTables->setDisplayLabel(u"atributos", QStringLiteral("Subtipo"));
        Timer1->start();
    }
    MontaListaCompletar();
    refreshSharedHighlighter();
}

void TfCriarMultiTabelas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events sent by the window system are ignored. Each show the application makes reruns
    // the setup and focuses the table name.
    if (!event->spontaneous()) {
        FormShow();
        TabSheet1Show();
    }
}

void TfCriarMultiTabelas::TabSheet1Show()
{
    // The names panel is re-enabled each time the design tab shows.
    Panel7->setEnabled(true);
    edNomeTabela->setFocus();
}

bool TfCriarMultiTabelas::askBeforeClose()
{
    // With no rows, closing is agreed without asking. The answer is kept for closeEvent.
    m_closeAgreed = MultiCreateTables->isEmpty() || Dialogs::confirm(u"dctab_c1", u"confirmacao");
    return m_closeAgreed;
}

void TfCriarMultiTabelas::closeEvent(QCloseEvent *event)
{
    FechamentoCancelado = false;
    // A stored agreement serves a single close and is cleared here either way. Without one, a
    // non-empty design asks again.
    const bool agreed = std::exchange(m_closeAgreed, false);
    if (!agreed && !MultiCreateTables->isEmpty()
        && !Dialogs::confirm(u"dctab_c1", u"confirmacao")) {
        // FechamentoCancelado tells callers that the window stayed open.
        FechamentoCancelado = true;
        event->ignore();
        return;
    }
    // An open cell editor is dropped unsaved before the dataset closes.
    GridDesignTabela->discardOpenEditor();
    MultiCreateTables->close();
    event->accept();
}

QString TfCriarMultiTabelas::newFieldPrefix() const
{
    // The Portuguese texts name new columns in Portuguese.
    return textOf("erro_inesperado").startsWith(u"Ocorreu um erro inesperado", Qt::CaseInsensitive)
        ? QStringLiteral("novo_campo")
        : QStringLiteral("new_field");
}

void TfCriarMultiTabelas::MultiCreateTablesAfterInsert()
{
    Dataset &rows = *MultiCreateTables;
    // ContadorLinhas only grows here, so each inserted row gets a new identity number, even after
    // deletions. With three rows already present, the new row is named 'new_field4' (or
    // 'novo_campo4').
    rows.setValue(u"linha", ++ContadorLinhas);
    for (const char *flag : { "pk", "nn", "ai", "uk", "indx" })
        rows.setValue(QString::fromLatin1(flag), false);
    // The row being inserted is counted already: it is the new one's number.
    rows.setValue(u"campo", newFieldPrefix() + QString::number(rows.recordCount()));
    // MySQL defaults to INT and the other three engines to INTEGER. Any other engine leaves the
    // type empty.
    if (TipoBanco == u"mysql")
        rows.setValue(u"tipo", QStringLiteral("INT"));
    else if (TipoBanco == u"sqlite" || TipoBanco == u"postgresql" || TipoBanco == u"firebird")
        rows.setValue(u"tipo", QStringLiteral("INTEGER"));
}

DesignRow TfCriarMultiTabelas::currentRow() const
{
    const Dataset &rows = *MultiCreateTables;
    DesignRow row;
    // The values come from the record under the dataset's cursor.
    row.linha = int(rows.asInteger(u"linha"));
    row.pk = rows.asBoolean(u"pk");
    row.uk = rows.asBoolean(u"uk");
    row.indx = rows.asBoolean(u"indx");
    row.nn = rows.asBoolean(u"nn");
    row.ai = rows.asBoolean(u"ai");
    QString *texts[] = { &row.campo, &row.tipo, &row.tamanho, &row.decimal, &row.valor_computado,
        &row.valor_padrao, &row.collation, &row.charset, &row.atributos, &row.comentario };
    for (int i = 0; i < int(std::size(textFields)); ++i)
        *texts[i] = rows.asString(QString::fromLatin1(textFields[i]));
    return row;
}

void TfCriarMultiTabelas::setCurrentRow(const DesignRow &row)
{
    Dataset &rows = *MultiCreateTables;
    // The identity is written too, which lets moveRow swap whole rows.
    rows.setValue(u"linha", row.linha);
    rows.setValue(u"pk", row.pk);
    rows.setValue(u"uk", row.uk);
    rows.setValue(u"indx", row.indx);
    rows.setValue(u"nn", row.nn);
    rows.setValue(u"ai", row.ai);
    const QString *texts[]
        = { &row.campo, &row.tipo, &row.tamanho, &row.decimal, &row.valor_computado,
              &row.valor_padrao, &row.collation, &row.charset, &row.atributos, &row.comentario };
    for (int i = 0; i < int(std::size(textFields)); ++i) {
        const QString field = QString::fromLatin1(textFields[i]);
        // Empty reads as null, as a cleared cell does.
        const QVariant value = texts[i]->isEmpty() ? QVariant() : QVariant(*texts[i]);
        // Only differing values are set, so a field whose value already matches is not written
        // again.
        if (rows.value(field) != value)
            rows.setValue(field, value);
    }
}

void TfCriarMultiTabelas::MultiCreateTablesBeforePost()
{
    // The row is copied out and checked against the engine's rules: name prefix, current time,
    // domains and Firebird collations. Whatever checkDesignRow leaves in the row is written back
    // before the post completes.
    DesignRow row = currentRow();
    DesignRowRules rules;
    rules.engine = TipoBanco;
    rules.namePrefix = newFieldPrefix();
    rules.now = QTime::currentTime();
    rules.domains = ListaDominios;
    rules.charCollations = firebirdCharCollations;
    checkDesignRow(row, rules);
    setCurrentRow(row);
}

void TfCriarMultiTabelas::showRowCount()
{
    // The count has four digits, zero-padded, so 7 rows show '0007'.
    lbNumCampos->setText(
        QStringLiteral("%1").arg(MultiCreateTables->recordCount(), 4, 10, QChar(u'0')));
}

bool TfCriarMultiTabelas::pickItems(const QString &field, QStringList &items) const
{
    const QString engine = TipoBanco;
    const bool known = engine == u"mysql" || engine == u"sqlite" || engine == u"postgresql"
        || engine == u"firebird";
    // Default values have the same list for every engine, known or not.
    if (field == u"valor_padrao") {
        items = { QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("NULL"),
            QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIME"),
            QStringLiteral("CURRENT_TIMESTAMP") };
        return true;
    }
    // False means the field has no pick list.
    if (field != u"tipo" && field != u"charset" && field != u"collation" && field != u"atributos")
        return false;
    items.clear();
    // An unknown engine still answers true, with an empty list.
    if (!known)
        return true;
    if (field == u"tipo") {
        if (engine == u"mysql") {
            items = commaTextList(QString::fromLatin1(mySqlTypes));
        } else if (engine == u"sqlite") {
            items = commaTextList(QString::fromLatin1(sqliteTypes));
        } else if (engine == u"postgresql") {
            items = commaTextList(QString::fromLatin1(postgreSqlTypes));
        } else {
            items = commaTextList(QString::fromLatin1(firebirdTypes));
            // Firebird adds the domains under separator items and places the types' separator
            // first. ListaDominios loses its first character before it is split.
            if (!ListaDominios.isEmpty()) {
                items.prepend(QString(12, u'-') + QStringLiteral("tipos") + QString(28, u'-'));
                items << QString(10, u'-') + QStringLiteral("domínios") + QString(27, u'-')
                      << commaTextList(ListaDominios.mid(1));
            }
        }
    } else if (field == u"charset") {
        if (engine == u"firebird") {
            // Consecutive duplicates are skipped, so a charset in adjacent pairs appears once. The
            // list is empty while no pairs are loaded.
            for (const auto &[charset, collation] : firebirdCharCollations)
                if (items.isEmpty() || items.last() != charset)
                    items << charset;
        }
    } else if (field == u"collation") {
        if (engine == u"mysql") {
            items = commaTextList(u',' + ListaColacoes);
        } else if (engine == u"sqlite") {
            items = { QString(), QStringLiteral("NOCASE"), QStringLiteral("RTRIM"),
                QStringLiteral("BINARY") };
        } else if (engine == u"firebird") {
            // Firebird offers only the collations of the charset chosen in the current row.
            const QString charset = MultiCreateTables->asString(u"charset");
            for (const auto &[set, collation] : firebirdCharCollations)
                if (set == charset)
                    items << collation;
        }
    } else if (engine == u"mysql") {
        // The remaining field is 'atributos': MySQL lists column attributes and Firebird lists
        // subtypes, while other engines get none.
        items = { QStringLiteral("UNSIGNED"), QStringLiteral("UNSIGNED ZEROFILL"),
            QStringLiteral("BINARY") };
    } else if (engine == u"firebird") {
        items = { QStringLiteral("BINARY"), QStringLiteral("TEXT") };
    }
    return true;
}

void TfCriarMultiTabelas::SpeedButton3Click()
{
    Dataset &rows = *MultiCreateTables;
    // The row is inserted and posted at once, so its defaults and the row check apply straight
    // away.
    rows.insert();
    rows.post();
}

void TfCriarMultiTabelas::SpeedButton4Click()
{
    // Append adds a row at the end and leaves it in insert state for editing.
    MultiCreateTables->append();
}

void TfCriarMultiTabelas::SpeedButton1Click()
{
    moveRow(-1);
}

void TfCriarMultiTabelas::SpeedButton2Click()
{
    moveRow(1);
}

void TfCriarMultiTabelas::moveRow(int step)
{
    Dataset &rows = *MultiCreateTables;
    // If the open editor's value cannot be committed, the move stops.
    if (!GridDesignTabela->commitOpenEditor())
        return;
    // Posting first leaves the record saved, so the swap starts from stored values.
    rows.post();
    const int from = rows.recNo();
    const int to = from + step;
    // Out-of-range targets do nothing: step -1 on row 0 gives -1, and step 1 on the last row gives
    // recordCount().
    if (rows.isEmpty() || from < 0 || to < 0 || to >= rows.recordCount())
        return;
    // The two rows trade their contents, identity included; both posts run the row check.
    const DesignRow moving = currentRow();
    rows.moveTo(to);
    const DesignRow neighbour = currentRow();
    rows.edit();
    setCurrentRow(moving);
    rows.post();
    rows.moveTo(from);
    rows.edit();
    setCurrentRow(neighbour);
    rows.post();
    // The cursor ends on the moved row's new position.
    rows.moveTo(to);
}

void TfCriarMultiTabelas::SpeedButton5Click()
{
    Dataset &rows = *MultiCreateTables;
    if (!rows.isActive() || rows.isEmpty())
        return;
    const QList<int> selected = GridDesignTabela->selectedRows();
    // Several rows are deleted only in multi-select mode with a selection; otherwise only the
    // current row is deleted.
    const bool several = GridDesignTabela->isMultiSelect() && !selected.isEmpty();
    const bool yes = several
        ? Dialogs::messageBoxText(textOf("excluir") + u' ' + QString::number(selected.size()) + u' '
                  + textOf("regs_select") + u'?',
              textOf("confirmacao"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes
        : Dialogs::confirm(u"excluir_reg_select");
    if (!yes)
        return;
    GridDesignTabela->discardOpenEditor();
    // A pending insert or edit is cancelled, so the row deleted is the saved one.
    rows.cancel();
    {
        const ControlsDisabled quiet(rows);
        if (several) {
            // From the last row up, so the rows still to go keep their numbers.
            for (auto row = selected.crbegin(); row != selected.crend(); ++row) {
                rows.moveTo(*row);
                rows.remove();
            }
        } else {
            rows.remove();
        }
    }
    if (several)
        GridDesignTabela->setMultiSelect(false);
}

QList<DesignRow> TfCriarMultiTabelas::designRows()
{
    Dataset &rows = *MultiCreateTables;
    // The open cell is committed and posted so that its value is in the list.
    GridDesignTabela->commitOpenEditor();
    rows.post();
    QList<DesignRow> design;
    // The cursor position is saved and restored after every record has been read.
    const int current = rows.recNo();
    {
        const ControlsDisabled quiet(rows);
        for (int i = 0; i < rows.recordCount(); ++i) {
            rows.moveTo(i);
            design << currentRow();
        }
        rows.moveTo(current);
    }
    return design;
}

DesignTable TfCriarMultiTabelas::designTable() const
{
    // Name, engine, collation and comment are taken as shown, without trimming.
    return { edNomeTabela->text(), cbEngine->currentText(), cbColacao->currentText(),
        edComentario->toPlainText() };
}

ScriptHeader TfCriarMultiTabelas::scriptHeader() const
{
    const QDateTime now = QDateTime::currentDateTime();
    const FormatSettings &format = formatSettings();
    // The header's date and time follow the application's format settings.
    return { applicationTitle(),
        format.formatDate(now.date()) + u' ' + format.formatTime(now.time()) };
}

QString TfCriarMultiTabelas::MontaScriptTabelaMySQL()
{
    const QList<DesignRow> rows = designRows();
    // Without a connection, literals are written for the backslash-escape mode.
    const BackslashMode mode = Conexao ? Conexao->backslashMode() : BackslashMode::Escape;
    return ::MontaScriptTabelaMySQL(shownDatabase(), designTable(), rows, scriptHeader(), mode);
}

QString TfCriarMultiTabelas::MontaScriptTabelaFirebird()
{
    const QList<DesignRow> rows = designRows();
    return ::MontaScriptTabelaFirebird(designTable(), rows, scriptHeader());
}

QString TfCriarMultiTabelas::MontaScriptTabelaSQLite()
{
    const QList<DesignRow> rows = designRows();
    return ::MontaScriptTabelaSQLite(designTable(), rows, scriptHeader());
}

QString TfCriarMultiTabelas::MontaScriptTabelaPostgreSQL()
{
    // PostgreSQL takes nothing from the design rows or the header.
    return ::MontaScriptTabelaPostgreSQL();
}

void TfCriarMultiTabelas::SpeedButton6Click()
{
    // A blank name stops the save before any script is built.
    if (edNomeTabela->text().trimmed().isEmpty()) {
        Dialogs::messageBox(u"dctab_c3", u"mensagem", QMessageBox::Information);
        edNomeTabela->setFocus();
        return;
    }
    // When runScript reports false, the design and the editor stay as they are.
    if (!runScript(generatedScript()))
        return;
    // After a successful run, the script editor, its changed flag and undo/redo are reset, and the
    // form is cleared for the next table.
    EditorSQL->loadText(QString());
    ScriptAlterado = false;
    setUndoRedoEnabled(false, false);
    // Emptied in place rather than closed and opened again: a closed dataset has no columns,
    // and the grid would come back with the fields' raw names, default widths and the hidden
    // row identity shown.
    GridDesignTabela->discardOpenEditor();
    MultiCreateTables->emptyDataset();
    // The main window may have read the list again meanwhile: the table is named once.
    if (!splitNameList(ListaTabelas).contains(edNomeTabela->text()))
        appendToNameList(ListaTabelas, edNomeTabela->text());
    edNomeTabela->clear();
    edComentario->clear();
    edNomeTabela->setFocus();
}
