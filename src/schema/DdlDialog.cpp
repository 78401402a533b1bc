/*
 * Builds the frame shared by the schema dialogs and drives its script tab. The constructor lays
 * out a tab widget whose last tab holds the command bar, the "Editar" check box and a read-only
 * SQL editor. It also builds a popup menu that mirrors the three commands, and the bottom run and
 * cancel buttons. Every command starts disabled until ScriptSQLPaint enables it from the editor's
 * content. Switching to the script tab regenerates its text from generate() unless manual editing
 * is on, and leaving the tab ends manual editing unless the text holds hand edits. BitBtn1Click
 * passes the chosen text through mayRun, beforeRun and runStatement and accepts only when it ran,
 * while done() guards every other way out.
 */
#include "DdlDialog.h"

#include "core/LanguageTexts.h"
#include "core/uDBUtils.h"
#include "core/uDados.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Object names for the command bar and its three commands; the constructor picks one of the two
// sets below by its CommandBar argument, and the widgets are built in the matching style.
struct CommandNames
{
    const char *bar;
    const char *save;
    const char *selectAll;
    const char *copy;
};

constexpr CommandNames flatButtonNames { "Panel8", "btSalvar", "btSel", "btCopy" };
constexpr CommandNames toolBarNames { "ToolBar5", "btSalvarDDL", "btSelDDL", "btCopyDDL" };

} // namespace

DdlDialog::DdlDialog(const Keys &keys, CommandBar bar, QWidget *parent)
    : QDialog(parent)
    , m_keys(keys)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    TabSheet5 = new QWidget(PageControl1);
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    PageControl1->addTab(TabSheet5, QStringLiteral("SQL Script"));
    auto *scriptLayout = new QVBoxLayout(TabSheet5);
    scriptLayout->setContentsMargins(2, 2, 2, 2);

    const CommandNames &names = bar == CommandBar::FlatButtons ? flatButtonNames : toolBarNames;
    QWidget *commands = nullptr;
    QHBoxLayout *commandLayout = nullptr;
    // Builds one command in the chosen style. The lambda captures commands and commandLayout by
    // reference, so it may only be called after both are assigned below; that is why they are
    // declared null first.
    const auto command = [&](const char *name, QStyle::StandardPixmap picture) {
        QAbstractButton *made = nullptr;
        if (bar == CommandBar::FlatButtons) {
            auto *button = new QPushButton(commands);
            button->setFlat(true);
            made = button;
        } else {
            auto *button = new QToolButton(commands);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            made = button;
        }
        made->setObjectName(QString::fromLatin1(name));
        made->setIcon(style()->standardIcon(picture));
        // Stays disabled until ScriptSQLPaint finds something in the editor for the command to act
        // on.
        made->setEnabled(false);
        commandLayout->addWidget(made);
        return made;
    };
    commands = new QWidget(TabSheet5);
    commands->setObjectName(QString::fromLatin1(names.bar));
    commandLayout = new QHBoxLayout(commands);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    saveButton = command(names.save, QStyle::SP_DialogSaveButton);
    selectAllButton = command(names.selectAll, QStyle::SP_FileDialogListView);
    copyButton = command(names.copy, QStyle::SP_FileDialogDetailedView);
    commandLayout->addStretch(1);
    // The caption here is replaced by the keyed text once applyFrameTexts runs.
    CheckBox7 = new QCheckBox(QStringLiteral("Editar"), commands);
    CheckBox7->setObjectName(QStringLiteral("CheckBox7"));
    commandLayout->addWidget(CheckBox7);
    scriptLayout->addWidget(commands);

    ScriptSQL = new SqlEditor(TabSheet5);
    ScriptSQL->setObjectName(QStringLiteral("ScriptSQL"));
    ScriptSQL->useScriptSettings();
    // The editor starts read-only; only ticking CheckBox7 makes it writable, and TabSheet5Hide or
    // unticking makes it read-only again.
    ScriptSQL->setReadOnly(true);
    if (dm)
        ScriptSQL->setHighlighter(dm->SynSQLSyn1.get());
    scriptLayout->addWidget(ScriptSQL, 1);

    PopupDDL = new QMenu(this);
    PopupDDL->setObjectName(QStringLiteral("PopupDDL"));
    // The menu items reuse the icons of the buttons built above, so those buttons must exist
    // before these calls; like the buttons, every item starts disabled.
    const auto item = [this](const char *name, const QIcon &icon) {
        auto *made = new QAction(icon, QString(), PopupDDL);
        made->setObjectName(QString::fromLatin1(name));
        made->setEnabled(false);
        PopupDDL->addAction(made);
        return made;
    };
    saveItem = item("MenuItemSalvarDDL", saveButton->icon());
    PopupDDL->addSeparator();
    selectAllItem = item("MenuItemSelDDL", selectAllButton->icon());
    copyItem = item("MenuItemCopyDDL", copyButton->icon());
    // The editor's own context menu is replaced: a right click pops up PopupDDL at the clicked
    // point, mapped to screen coordinates.
    ScriptSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ScriptSQL, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupDDL->popup(ScriptSQL->mapToGlobal(at)); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Executar"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Executar is the default button, so Enter runs the statement; Cancelar never becomes the
    // default, even when it has the focus.
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);
    layout->addWidget(Panel1);

    // currentChanged drives regeneration of the script; addDefinitionTab and removeDefinitionTab
    // block this signal, and showEvent records the first page itself.
    connect(PageControl1, &QTabWidget::currentChanged, this, &DdlDialog::pageChanged);
    connect(CheckBox7, &QCheckBox::toggled, this, &DdlDialog::CheckBox7Change);
    // Each command's button and its menu item lead to the same handler.
    connect(saveButton, &QAbstractButton::clicked, this, &DdlDialog::saveClick);
    connect(saveItem, &QAction::triggered, this, &DdlDialog::saveClick);
    connect(selectAllButton, &QAbstractButton::clicked, this, &DdlDialog::selectAllClick);
    connect(selectAllItem, &QAction::triggered, this, &DdlDialog::selectAllClick);
    connect(copyButton, &QAbstractButton::clicked, this, &DdlDialog::copyClick);
    connect(copyItem, &QAction::triggered, this, &DdlDialog::copyClick);
    // Any change of text or selection refreshes which commands are enabled.
    connect(ScriptSQL, &QsciScintilla::textChanged, this, &DdlDialog::ScriptSQLPaint);
    connect(ScriptSQL, &QsciScintilla::selectionChanged, this, &DdlDialog::ScriptSQLPaint);
    connect(BitBtn1, &QPushButton::clicked, this, &DdlDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &DdlDialog::BitBtn2Click);
}

DdlDialog::~DdlDialog() = default;

void DdlDialog::addDefinitionTab(QWidget *page, const QString &caption)
{
    // Blocked signals keep the insertion from running pageChanged. Example: with only [SQL
    // Script], the first page goes in at index 0; a second call inserts before SQL Script again,
    // giving [first, second, SQL Script], and the first tab is made current.
    const QSignalBlocker quiet(PageControl1);
    PageControl1->insertTab(PageControl1->indexOf(TabSheet5), page, caption);
    PageControl1->setCurrentIndex(0);
}

void DdlDialog::removeDefinitionTab(QWidget *page)
{
    // Blocked signals keep a removal of the current tab from reaching pageChanged; the page is
    // hidden whether or not it was among the tabs.
    const QSignalBlocker quiet(PageControl1);
    const int index = PageControl1->indexOf(page);
    if (index >= 0)
        PageControl1->removeTab(index);
    page->hide();
}

void DdlDialog::applyFrameTexts()
{
    // Each caption comes from textOf with its key in m_keys; a command's button and its menu item
    // get the same text.
    const auto text = [](const char *key) { return textOf(QLatin1StringView(key)); };
    saveButton->setText(text(m_keys.saveCaption));
    saveItem->setText(text(m_keys.saveCaption));
    selectAllButton->setText(text(m_keys.selectAllCaption));
    selectAllItem->setText(text(m_keys.selectAllCaption));
    copyButton->setText(text(m_keys.copyCaption));
    copyItem->setText(text(m_keys.copyCaption));
    CheckBox7->setText(text(m_keys.editCaption));
    BitBtn1->setText(text(m_keys.runCaption));
    BitBtn2->setText(text(m_keys.cancelCaption));
}

// m_shownPage still holds the page being left, so leaving the script tab runs TabSheet5Hide before
// m_shownPage moves on. Example: with [Columns, SQL Script], going from index 1 to 0 runs the hide
// step, and going from 0 to 1 regenerates the script.
void DdlDialog::pageChanged(int index)
{
    QWidget *page = PageControl1->widget(index);
    if (m_shownPage == TabSheet5 && page != TabSheet5)
        TabSheet5Hide();
    m_shownPage = page;
    if (page == TabSheet5)
        TabSheet5Show();
}

void DdlDialog::TabSheet5Show()
{
    // While manual editing is on, the text is kept rather than overwritten by a fresh generate().
    if (CheckBox7->isChecked())
        return;
    ScriptSQL->setText(generate());
    // Marking the generated text unmodified lets TabSheet5Hide and CheckBox7Change tell it apart
    // from hand edits.
    ScriptSQL->setModified(false);
    ScriptSQLPaint();
}

void DdlDialog::TabSheet5Hide()
{
    // Manual editing survives leaving the tab only while the text holds hand edits. Otherwise the
    // box is unticked with its signals blocked, so CheckBox7Change does not run and no question is
    // asked.
    if (CheckBox7->isChecked() && ScriptSQL->isModified())
        return;
    {
        const QSignalBlocker quiet(CheckBox7);
        CheckBox7->setChecked(false);
    }
    ScriptSQL->setReadOnly(true);
}

void DdlDialog::CheckBox7Change()
{
    // Unticking over hand edits asks first. Yes replaces the text with a fresh generate(); No
    // ticks the box again without re-entering this handler. Ticking the box, or unticking over an
    // unmodified text, only switches read-only.
    if (!CheckBox7->isChecked() && ScriptSQL->isModified()) {
        if (Dialogs::confirm(QString::fromLatin1(m_keys.editOffQuestion))) {
            ScriptSQL->setText(generate());
            ScriptSQL->setModified(false);
        } else {
            const QSignalBlocker quiet(CheckBox7);
            CheckBox7->setChecked(true);
        }
    }
    // The box is read after the question, so a No leaves the editor writable.
    setManualEditing(CheckBox7->isChecked());
}

void DdlDialog::setManualEditing(bool on)
{
    ScriptSQL->setReadOnly(!on);
}

void DdlDialog::ScriptSQLPaint()
{
    // Builds a temporary SqlTextCommands over the three buttons and the three menu items and lets
    // it set them from the editor.
    SqlTextCommands { saveButton, selectAllButton, copyButton, saveItem, selectAllItem, copyItem }
        .update(*ScriptSQL);
}

void DdlDialog::saveClick()
{
    // Saves the lines as the editor shows them, hand edits included, and passes the dialog's own
    // m_saveDialog on every call.
    saveSqlFileAs(
        m_saveDialog, textOf(QLatin1StringView(m_keys.saveDialogTitle)), ScriptSQL->textLines());
}

void DdlDialog::selectAllClick()
{
    ScriptSQL->selectAll(true);
    ScriptSQLPaint();
}

void DdlDialog::copyClick()
{
    // Copy does nothing while no text is selected.
    if (ScriptSQL->hasSelectedText())
        ScriptSQL->copy();
}

// The frame's default lets every statement run; a derived dialog overrides it to add its own
// checks.
bool DdlDialog::mayRun(const QString &, bool)
{
    return true;
}

// The whole generated text is treated as a single statement; a text that is only whitespace gives
// an empty list.
QStringList DdlDialog::generatedStatements() const
{
    const QString statement = generate();
    return statement.trimmed().isEmpty() ? QStringList() : QStringList { statement };
}

bool DdlDialog::runStatement(const QString &statement, bool generated)
{
    // A generated statement is sent as the one statement it is: a ";" typed into a field
    // of the form stays inside its literal.
    if (generated) {
        const QStringList statements = generatedStatements();
        // An empty list, from a blank text or from an override that returns none, falls through to
        // ExecutaSQLThread on the whole text, which is also the path for every hand-edited text.
        if (!statements.isEmpty())
            return ExecutaSQLStatements(statements, false);
    }
    return ExecutaSQLThread(statement, false);
}

void DdlDialog::BitBtn1Click()
{
    // A text edited by hand runs only from the script tab; anywhere else the form speaks.
    const bool edited = CheckBox7->isChecked() && PageControl1->currentWidget() == TabSheet5;
    // Example: Editar ticked on the script tab runs the editor's text with generated false; the
    // same tick on a definition tab runs generate() with generated true.
    const QString statement = edited ? ScriptSQL->text() : generate();
    // A blank statement only informs the user; nothing runs and the dialog stays open.
    if (statement.trimmed().isEmpty()) {
        Dialogs::messageBox(
            QString::fromLatin1(m_keys.nothingToRun), u"mensagem", QMessageBox::Information);
        return;
    }
    // The checks run in this order, and any false leaves the dialog open with nothing run: mayRun,
    // then the opener's beforeRun if one is set, then the run itself.
    if (!mayRun(statement, !edited))
        return;
    if (beforeRun && !beforeRun())
        return;
    if (!runStatement(statement, !edited))
        return;
    Dialogs::messageBox(
        QString::fromLatin1(m_keys.statementRan), u"mensagem", QMessageBox::Information);
    // accept() reaches done() with Accepted, which skips the close question.
    accept();
}

void DdlDialog::BitBtn2Click()
{
    // reject() goes through done(), which may ask closeQuestion and keep the dialog open.
    reject();
}

bool DdlDialog::FormKeyDown(QKeyEvent *event)
{
    // Only a bare Escape is taken; Shift+Escape and every other key pass on.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    BitBtn2Click();
    return true;
}

void DdlDialog::done(int result)
{
    // Every result other than Accepted asks first when closeQuestion is set and generate() returns
    // text; a No returns without closing.
    if (result != Accepted && m_keys.closeQuestion && !generate().isEmpty()
        && !Dialogs::confirm(QString::fromLatin1(m_keys.closeQuestion)))
        return;
    QDialog::done(result);
}

void DdlDialog::showEvent(QShowEvent *event)
{
    // Every key reaches the frame first, whichever control has the focus.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // Tab changes made with signals blocked never reached pageChanged, so the page current at show
    // time is recorded here.
    m_shownPage = PageControl1->currentWidget();
    QDialog::showEvent(event);
}

bool DdlDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A key press that FormKeyDown takes is swallowed here, so the focused control never receives
    // it.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The editor would take Escape for itself; the dialog closes on it.
        event->accept();
        return false;
    }
    return QDialog::eventFilter(watched, event);
}
