#include "uScriptsFormMain.h"

#include "core/DataUtils.h"
#include "core/LanguageTexts.h"
#include "core/OpenTransaction.h"
#include "core/uDados.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/HtmlExporter.h"
#include "platform/editor/SqlEditor.h"
#include "platform/report/TextReport.h"
#include "platform/ui/Dialogs.h"
#include "scripts/ScriptFiles.h"
#include "scripts/ScriptWindowCommands.h"
#include "scripts/uScriptsSQL.h"
#include "scripts/uThreadExecScript.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/db/SqlError.h"
#include "platform/ui/LongStep.h"
#include "core/ApplicationTitle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <utility>

namespace {

const QString scriptFilter = QStringLiteral("Script SQL|*.sql;*.SQL;*.Sql");
const QString scriptDefaultName = QStringLiteral("script.sql");
const QString htmlFilter = QStringLiteral("HTML|*.html;*.HTML;*.Html;*.htm;*.HTM;*.Htm");
const QString htmlDefaultName = QStringLiteral("script.html");
const char *const tagProperty = "scriptPageTag";
const char *const pictureProperty = "scriptPagePicture";
// A file is read in pieces of this size; one of up to this many pieces goes in without a
// progress window.
constexpr qint64 loadPieceBytes = 1024 * 1024;
constexpr qint64 loadPiecesWithoutProgress = 4;

QIcon tabPictureIcon(const QColor &colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(pixmap);
}

QString withDefaultSuffix(const QString &path, const QString &suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + suffix : path;
}

} // namespace

TfScriptSQL::TfScriptSQL(QWidget *owner)
    : QMainWindow(owner, Qt::Window)
{
    setObjectName(QStringLiteral("fScriptSQL"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(900, 600);
    resize(1000, 680);

    ImageList1 = { tabPictureIcon(QColor(80, 170, 80)), tabPictureIcon(QColor(230, 80, 60)) };

    Panel1 = addToolBar(QString());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMovable(false);
    Panel1->setIconSize(QSize(16, 16));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabsClosable(true);
    PageControl1->setDocumentMode(true);
    setCentralWidget(PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    // Every tab's close button closes the current page, whichever tab it sits on.
    connect(PageControl1, &QTabWidget::tabCloseRequested, this, [this] { mFecharClick(); });

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    buildCommands();
    FindDialog1 = new FindReplaceDialog(FindReplaceDialog::Kind::Find, this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    connect(FindDialog1, &FindReplaceDialog::findRequested, this, [this] { FindSynEdit(); });
    ReplaceDialog1 = new FindReplaceDialog(FindReplaceDialog::Kind::Replace, this);
    ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
    connect(
        ReplaceDialog1, &FindReplaceDialog::findRequested, this, [this] { FindReplaceSynEdit(); });
    connect(ReplaceDialog1, &FindReplaceDialog::replaceRequested, this,
        [this](bool all) { ReplaceSynEdit(all); });
    buildStatusBar();
    // The session may move to another database (a change in the main window, a page's USE):
    // each wait's end, when the open transaction is read again, reads where it is too.
    connect(&OpenTransaction::instance(), &OpenTransaction::checked, this,
        &TfScriptSQL::showSessionDatabase);
    FormCreate();

    if (owner) {
        const QRect area = owner->frameGeometry();
        move(area.center() - rect().center());
    }
}

TfScriptSQL::~TfScriptSQL() = default;

void TfScriptSQL::MenuItem60Click()
{
    // Into full screen and back to the state it had before (normal or maximised). The window
    // does not stay above the others: a box of the main window must not hide behind it.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void TfScriptSQL::buildCommands()
{
    const auto menuAction = [this](QAction *&member, const char *name) {
        member = MainMenu1->addAction(QString());
        member->setObjectName(QString::fromLatin1(name));
        member->setMenu(new QMenu(this));
        member->menu()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
    };
    menuAction(MenuItem1, "MenuItem1");
    menuAction(MenuItem2, "MenuItem2");
    menuAction(MenuItem21, "MenuItem21");
    // A menu out of sight whose one item is the full-screen switch; the window takes its
    // shortcut (F11) itself, so that it works while the menu is hidden.
    menuAction(MenuItem24, "MenuItem24");
    MenuItem24->setVisible(false);
    MenuItem60 = MenuItem24->menu()->addAction(QString());
    MenuItem60->setObjectName(QStringLiteral("MenuItem60"));
    MenuItem60->setShortcut(QKeySequence(Qt::Key_F11));
    addAction(MenuItem60);
    connect(MenuItem60, &QAction::triggered, this, &TfScriptSQL::MenuItem60Click);
    menuAction(MenuItem62, "MenuItem62");
    menuAction(MenuItem68, "MenuItem68");
    auto *showMain = MenuItem68->menu()->addAction(QStringLiteral("Vexa Admin"));
    showMain->setObjectName(QStringLiteral("MenuItem71"));
    connect(showMain, &QAction::triggered, this, [this] {
        if (QWidget *owner = parentWidget()) {
            owner->show();
            owner->raise();
            owner->activateWindow();
        }
    });
    mFechar = MainMenu1->addAction(QStringLiteral("X"));
    mFechar->setObjectName(QStringLiteral("mFechar"));
    connect(mFechar, &QAction::triggered, this, [this] { mFecharClick(); });

    const QStyle &appStyle = *style();
    for (const Command &command : scriptWindowCommands()) {
        const auto run = [this, handler = command.handler] {
            if (handler)
                handler(*this);
        };
        const QIcon icon = command.icon ? command.icon(appStyle) : QIcon();
        if (command.button) {
            if (command.separatorBefore)
                Panel1->addSeparator();
            auto *button = new QToolButton(Panel1);
            button->setObjectName(QString::fromLatin1(command.buttonName));
            button->setAutoRaise(true);
            button->setIcon(icon);
            Panel1->addWidget(button);
            this->*command.button = button;
            connect(button, &QToolButton::clicked, this, run);
            button->setEnabled(bool(command.handler));
        }
        if (command.menuItem) {
            QMenu *menu = (this->*command.menu)->menu();
            if (command.separatorBefore && !menu->isEmpty())
                menu->addSeparator();
            QAction *item = menu->addAction(icon, QString());
            item->setObjectName(QString::fromLatin1(command.menuItemName));
            item->setShortcut(command.shortcut);
            // Tab and Shift+Tab belong to the editor; the items only show them.
            if (command.shortcut == QKeySequence(Qt::Key_Tab)
                || command.shortcut == QKeySequence(Qt::SHIFT | Qt::Key_Tab))
                item->setShortcutContext(Qt::WidgetShortcut);
            this->*command.menuItem = item;
            connect(item, &QAction::triggered, this, run);
            item->setEnabled(bool(command.handler));
        }
        if (command.popupItem) {
            if (command.separatorBefore && !PopupMenu1->isEmpty())
                PopupMenu1->addSeparator();
            QAction *item = PopupMenu1->addAction(icon, QString());
            item->setObjectName(QString::fromLatin1(command.popupItemName));
            if (command.menuItem)
                item->setShortcut((this->*command.menuItem)->shortcut());
            item->setShortcutContext(Qt::WidgetShortcut);
            this->*command.popupItem = item;
            connect(item, &QAction::triggered, this, run);
            item->setEnabled(bool(command.handler));
        }
    }
    btedPainelInferior->setCheckable(true);
    MenuItem56->setVisible(false);
    MenuItem1->menu()->insertSeparator(MenuItem9);
    // Nothing to undo, cut or copy before a page has text.
    editorUndoStateChanged(false, false);
    editorClipboardStateChanged(false, false);
}

void TfScriptSQL::showSessionDatabase()
{
    // The pages run on the session, so the bar names the database the session is on, which
    // only the client library's record of the server's answers knows without a statement.
    // Read between waits only; an engine that does not move its sessions keeps the main
    // window's name.
    if (!Conexao || !Conexao->isConnected() || serverWaitDepth() > 0 || Conexao->inUse())
        return;
    if (const std::optional<QString> database = Conexao->sessionDatabase())
        lbBanco->setText(*database);
}

void TfScriptSQL::buildStatusBar()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *layout = new QHBoxLayout(Panel2);
    layout->setContentsMargins(4, 0, 4, 0);
    const auto label = [this, layout](QLabel *&member, const char *name) {
        member = new QLabel(Panel2);
        member->setObjectName(QString::fromLatin1(name));
        layout->addWidget(member);
    };
    label(ImgServidor, "ImgServidor");
    label(lbServidor, "lbServidor");
    label(ImgUsuario, "ImgUsuario");
    label(lbUsuario, "lbUsuario");
    SepStatus1 = new QFrame(Panel2);
    SepStatus1->setObjectName(QStringLiteral("SepStatus1"));
    SepStatus1->setFrameShape(QFrame::VLine);
    layout->addWidget(SepStatus1);
    label(ImgBanco, "ImgBanco");
    label(lbBanco, "lbBanco");
    layout->addStretch(1);
    label(lbPosicao, "lbPosicao");
    statusBar()->addWidget(Panel2, 1);
}

void TfScriptSQL::FormCreate()
{
    for (const Command &command : scriptWindowCommands()) {
        if (command.button)
            (this->*command.button)->setToolTip(textOf(QLatin1StringView(command.hintKey)));
        if (command.menuItem)
            (this->*command.menuItem)->setText(textOf(QLatin1StringView(command.menuKey)));
        if (command.popupItem)
            (this->*command.popupItem)->setText(textOf(QLatin1StringView(command.popupKey)));
    }
    MenuItem1->setText(textOf("dedit_1"));
    MenuItem2->setText(textOf("dedit_2"));
    MenuItem21->setText(textOf("dedit_3"));
    MenuItem62->setText(textOf("dedit_5"));
    MenuItem68->setText(textOf("dedit_7"));
    repaintNow();
    setWindowTitle(applicationTitle() + QStringLiteral(" ::: Scripts SQL"));
}

void TfScriptSQL::showFromMainWindow(QWidget *owner, const ConnectionStatus &status)
{
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window) {
        window = new TfScriptSQL(owner);
        fScriptSQL = window;
    }
    if (window->isMinimized())
        window->showNormal();
    struct Repeated
    {
        QLabel *picture;
        QLabel *text;
        const ConnectionStatus::Part &shownPicture;
        const ConnectionStatus::Part &shownText;
    };
    const Repeated parts[] = {
        { window->ImgUsuario, window->lbUsuario, status.userPicture, status.user },
        { window->ImgBanco, window->lbBanco, status.databasePicture, status.database },
        { window->ImgServidor, window->lbServidor, status.serverPicture, status.server },
    };
    for (const Repeated &part : parts) {
        part.picture->setPixmap(part.shownPicture.picture);
        part.picture->setVisible(part.shownPicture.shown);
        part.text->setText(part.shownText.text);
        part.text->setVisible(part.shownText.shown);
    }
    window->SepStatus1->setVisible(status.separatorShown);
    window->SepStatus1->setFixedWidth(std::max(status.separatorWidth, 2));
    window->showSessionDatabase();
    window->show();
    window->raise();
}

void TfScriptSQL::novaAbaComTexto(QAbstractButton *launcher, const QString &text)
{
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window) {
        if (launcher)
            launcher->click();
        window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
        if (!window)
            return;
    } else {
        window->btedNovo->click();
    }
    const int last = window->PageControl1->count() - 1;
    if (TfScriptSQLPanel *panel = window->panelAt(last))
        panel->SynMemo1->setText(text);
    // The page is sent from the main window, which stays in front otherwise: the click that
    // sent it would seem to do nothing.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

TfScriptSQLPanel *TfScriptSQL::panelAt(int tabIndex) const
{
    QWidget *sheet = PageControl1->widget(tabIndex);
    if (!sheet)
        return nullptr;
    const int tag = sheet->property(tagProperty).toInt();
    if (tag < 0 || tag >= PaineisScript.size())
        return nullptr;
    return PaineisScript.at(tag).data();
}

TfScriptSQLPanel *TfScriptSQL::currentPanel() const
{
    return panelAt(PageControl1->currentIndex());
}

int TfScriptSQL::tabPicture(int tabIndex) const
{
    const QWidget *sheet = PageControl1->widget(tabIndex);
    return sheet ? sheet->property(pictureProperty).toInt() : 0;
}

void TfScriptSQL::setTabPicture(int tabIndex, int picture)
{
    QWidget *sheet = PageControl1->widget(tabIndex);
    if (!sheet)
        return;
    sheet->setProperty(pictureProperty, picture);
    PageControl1->setTabIcon(tabIndex, ImageList1.value(picture));
}

int TfScriptSQL::tabTag(int tabIndex) const
{
    const QWidget *sheet = PageControl1->widget(tabIndex);
    return sheet ? sheet->property(tagProperty).toInt() : -1;
}

void TfScriptSQL::FormShow()
{
    refreshSharedHighlighter();
    if (Tag == 0) {
        Tag = 1;
        btedNovoClick();
    }
}

void TfScriptSQL::FormActivate()
{
    if (TfScriptSQLPanel *panel = currentPanel()) {
        panel->MontaListaCompletar();
        panel->refreshPendingResult();
    }
}

void TfScriptSQL::btedNovoClick()
{
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    const int index = NovoPainelScript();
    TfScriptSQLPanel *panel = PaineisScript.at(index);
    panel->setScriptWindow(this);
    layout->addWidget(panel);
    sheet->setProperty(tagProperty, index);
    sheet->setProperty(pictureProperty, 0);
    const int tab = PageControl1->addTab(sheet, ImageList1.value(0),
        textOf("dedit_10") + u' ' + QString::number(PaineisScript.size()));
    PageControl1->setCurrentIndex(tab);
    panel->show();
    panel->FormShow();
    PageControl1Change();
}

void TfScriptSQL::PageControl1Change()
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    editorUndoStateChanged(panel->SynMemo1->isUndoAvailable(), panel->SynMemo1->isRedoAvailable());
    btedPainelInferior->setChecked(panel->resultAreaVisible());
    panel->SynMemo1->setFocus();
    panel->MontaListaCompletar();
    panel->refreshPendingResult();
}

QString TfScriptSQL::dialogFolder(const TfScriptSQLPanel *panel) const
{
    if (panel && !panel->SaveDialog1.InitialDir.isEmpty())
        return panel->SaveDialog1.InitialDir;
    return m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
}

int TfScriptSQL::tabOfFile(const QString &path) const
{
    const QFileInfo wanted(path);
    for (int tab = 0; tab < PageControl1->count(); ++tab) {
        const TfScriptSQLPanel *panel = panelAt(tab);
        if (panel && !panel->SaveDialog1.FileName.isEmpty()
            && QFileInfo(panel->SaveDialog1.FileName) == wanted)
            return tab;
    }
    return -1;
}

void TfScriptSQL::btedAbrirClick()
{
    TfScriptSQLPanel *current = currentPanel();
    const QString path
        = Dialogs::openFileName(textOf("dedit_19"), dialogFolder(current), scriptFilter);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    m_lastFolder = info.absolutePath();
    // A file already open is not opened a second time: its page comes to the front.
    if (const int open = tabOfFile(path); open >= 0) {
        PageControl1->setCurrentIndex(open);
        return;
    }
    try {
        // Opened first: a file that cannot be read leaves no extra page behind.
        ScriptFileReader file(path, loadPieceBytes);
        const bool reuseCurrent = PageControl1->count() == 1 && current
            && current->SaveDialog1.FileName.isEmpty() && tabPicture(0) == 0;
        const int previousTab = PageControl1->currentIndex();
        if (!reuseCurrent)
            btedNovoClick();
        const int tab = PageControl1->currentIndex();
        TfScriptSQLPanel *panel = currentPanel();
        // A load that did not end leaves the page as it was: empty, or gone when it was new.
        const auto undoPage = [&] {
            if (reuseCurrent) {
                setTabPicture(tab, 0);
            } else {
                closePage(tab);
                PageControl1->setCurrentIndex(previousTab);
            }
        };
        bool loaded = false;
        try {
            loaded = loadScriptFile(file, *panel->SynMemo1, info.fileName());
        } catch (...) {
            undoPage();
            throw;
        }
        if (!loaded) {
            undoPage();
            Dialogs::messageBox(u"script_abertura_cancelada", u"mensagem", QMessageBox::Information,
                QMessageBox::Ok, { info.fileName() });
            return;
        }
        panel->SaveDialog1.FileName = info.absoluteFilePath();
        panel->SaveDialog1.InitialDir = info.absolutePath();
        panel->SaveDialog1.Encoding = file.encoding();
        setTabPicture(tab, 0);
        PageControl1->setTabText(tab, info.fileName());
        PageControl1->setTabToolTip(tab, info.absoluteFilePath());
        OpenTransaction::instance().renamePage(panel, info.fileName());
    } catch (const std::exception &error) {
        Dialogs::errorBox(u"dedit_12", QString::fromUtf8(error.what()));
    }
}

bool TfScriptSQL::loadScriptFile(ScriptFileReader &file, SqlEditor &editor, const QString &name)
{
    // A big file goes in piece by piece behind a progress window that offers Cancel, the one
    // window that takes input meanwhile; between the pieces the windows repaint. A small file
    // goes in at once. The text is gathered beside the page's own and handed to the page at
    // the end: until then the page shows what it showed, and a cancelled load leaves it as it
    // was.
    std::optional<LongStep> step;
    std::unique_ptr<QProgressDialog> progress;
    if (file.size() > loadPiecesWithoutProgress * loadPieceBytes) {
        step.emplace();
        progress = std::make_unique<QProgressDialog>(this);
        progress->setObjectName(QStringLiteral("scriptLoadProgress"));
        progress->setWindowTitle(textOf("dedit_19"));
        progress->setLabelText(textOf("script_abrindo_arquivo").arg(name));
        progress->setCancelButtonText(textOf("cancelar"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setAutoClose(false);
        progress->setAutoReset(false);
        progress->setMinimumDuration(0);
        progress->setRange(0, 1000);
        step->showPainted(*progress);
    }
    // Closing the progress window stops the load as its Cancel does.
    const auto stopped
        = [&progress] { return progress && (progress->wasCanceled() || !progress->isVisible()); };
    // The room for a big text is made while the event loop runs.
    const auto roomMade = [&] {
        step->waitUntil([&] { return editor.loadRoomReady() || stopped(); });
        return !stopped();
    };
    // On every way out but the end, the gathered text is dropped. Room still being made is
    // waited for with the windows repainting but taking no input: the page stays meanwhile.
    auto dropText = qScopeGuard([&editor] {
        LongStep().waitUntil([&editor] { return editor.loadRoomReady(); });
        editor.cancelLoad();
    });
    editor.beginLoad(file.size());
    QByteArray piece;
    for (;;) {
        if (progress && !roomMade())
            return false;
        const ScriptFileReader::Step read = file.next(piece);
        if (read == ScriptFileReader::Step::End)
            break;
        if (read == ScriptFileReader::Step::StartOver)
            editor.beginLoad(file.size());
        else
            editor.appendLoaded(piece);
        if (!progress)
            continue;
        progress->setValue(int(file.position() * 1000 / qMax<qint64>(file.size(), 1)));
        step->repaintNow();
        if (stopped())
            return false;
    }
    dropText.dismiss();
    editor.endLoad();
    return true;
}

bool TfScriptSQL::savePage(int tabIndex, bool askForFile)
{
    TfScriptSQLPanel *panel = panelAt(tabIndex);
    if (!panel)
        return false;
    TfScriptSQLPanel::PageFile &file = panel->SaveDialog1;
    file.Title = textOf("dedit_11");
    QString path = file.FileName;
    if (path.isEmpty() || askForFile) {
        QString proposed = path;
        if (proposed.isEmpty())
            proposed = askForFile ? scriptDefaultName : PageControl1->tabText(tabIndex);
        path = Dialogs::saveFileName(file.Title, dialogFolder(panel), scriptFilter, proposed);
        if (path.isEmpty())
            return false;
        path = withDefaultSuffix(path, QStringLiteral(".sql"));
    }
    try {
        ScriptEncoding encoding = file.Encoding;
        // Written from the editor's own bytes: a big script is not copied to be saved.
        const SqlEditor::TextInPlace text(*panel->SynMemo1);
        if (encoding == ScriptEncoding::Latin1) {
            // The file's encoding changes only with the user's word: in UTF-8 every accented
            // character of the file takes other bytes.
            if (const qint64 line = firstLineBeyondLatin1(text.bytes()); line > 0) {
                if (!Dialogs::confirm(u"script_salvar_em_utf8", u"confirmacao",
                        { QFileInfo(path).fileName(), QString::number(line) }))
                    return false;
                encoding = ScriptEncoding::Utf8;
            }
        }
        writeScriptFile(path, text.bytes(), encoding);
        file.Encoding = encoding;
    } catch (const std::exception &error) {
        Dialogs::errorBox(u"dedit_12", QString::fromUtf8(error.what()));
        return false;
    }
    const QFileInfo info(path);
    file.FileName = info.absoluteFilePath();
    file.InitialDir = info.absolutePath();
    m_lastFolder = file.InitialDir;
    panel->SynMemo1->markSaved();
    setTabPicture(tabIndex, 0);
    PageControl1->setTabText(tabIndex, info.fileName());
    PageControl1->setTabToolTip(tabIndex, info.absoluteFilePath());
    OpenTransaction::instance().renamePage(panel, info.fileName());
    return true;
}

bool TfScriptSQL::btedSalvarClick()
{
    const int tab = PageControl1->currentIndex();
    if (tab < 0)
        return false;
    if (tabPicture(tab) == 0)
        return true;
    return savePage(tab, false);
}

bool TfScriptSQL::btedSalvarComoClick()
{
    const int tab = PageControl1->currentIndex();
    return tab >= 0 && savePage(tab, true);
}

bool TfScriptSQL::btedSalvarTudoClick()
{
    for (int tab = 0; tab < PageControl1->count(); ++tab) {
        if (tabPicture(tab) != 0 && !savePage(tab, false))
            return false;
    }
    return true;
}

void TfScriptSQL::MenuItem8Click()
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    QString path
        = Dialogs::saveFileName(textOf("dedit_22"), m_htmlFolder, htmlFilter, htmlDefaultName);
    if (path.isEmpty())
        return;
    path = withDefaultSuffix(path, QStringLiteral(".html"));
    try {
        HtmlExporter exporter(*panel->SynMemo1);
        exporter.setTitle(PageControl1->tabText(PageControl1->currentIndex()));
        exporter.save(path);
        m_htmlFolder = QFileInfo(path).absolutePath();
    } catch (const std::exception &error) {
        Dialogs::errorBox(u"dedit_12", QString::fromUtf8(error.what()));
    }
}

bool TfScriptSQL::confirmPageClose(int tabIndex)
{
    // Edits cached in the page's result are asked about as well as its text.
    if (TfScriptSQLPanel *panel = panelAt(tabIndex); panel && !panel->confirmPendingEdits())
        return false;
    if (tabPicture(tabIndex) != 1)
        return true;
    const auto answer = Dialogs::messageBox(u"dedit_20", u"dedit_21", QMessageBox::Question,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        { PageControl1->tabText(tabIndex) });
    if (answer == QMessageBox::Yes)
        // Closing after a save that did not happen would lose the text the user meant to keep.
        return savePage(tabIndex, false);
    return answer == QMessageBox::No;
}

void TfScriptSQL::closePage(int tabIndex)
{
    QWidget *sheet = PageControl1->widget(tabIndex);
    TfScriptSQLPanel *panel = panelAt(tabIndex);
    PageControl1->removeTab(tabIndex);
    // The status bar and the other pages no longer name it as the page that opened the
    // transaction.
    OpenTransaction::instance().pageClosed(panel);
    if (panel)
        panel->FormClose();
    if (sheet) {
        sheet->hide();
        sheet->deleteLater();
    }
}

void TfScriptSQL::mFecharClick()
{
    const int tab = PageControl1->currentIndex();
    if (tab < 0 || !confirmPageClose(tab))
        return;
    closePage(tab);
    if (PageControl1->count() == 0)
        btedNovoClick();
}

bool TfScriptSQL::askBeforeClose()
{
    m_closeAgreed = false;
    for (int tab = 0; tab < PageControl1->count(); ++tab) {
        PageControl1->setCurrentIndex(tab);
        if (!confirmPageClose(tab))
            return false;
    }
    m_closeAgreed = true;
    return true;
}

void TfScriptSQL::closeEvent(QCloseEvent *event)
{
    FechamentoCancelado = false;
    const bool agreed = std::exchange(m_closeAgreed, false);
    const auto finish = [this, event] {
        if (FechamentoCancelado) {
            event->ignore();
            return;
        }
        PaineisScript.clear();
        event->accept();
    };
    try {
        if (PageControl1->count() > 0)
            PageControl1->setCurrentIndex(0);
        const int pages = PageControl1->count();
        for (int i = 0; i < pages; ++i) {
            const int tab = PageControl1->currentIndex();
            if (tab < 0)
                break;
            if (!agreed && !confirmPageClose(tab)) {
                FechamentoCancelado = true;
                break;
            }
            closePage(tab);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TfScriptSQL::btedSairClick()
{
    close();
}

void TfScriptSQL::btedPainelInferiorClick()
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    const bool show = !panel->resultAreaVisible();
    // Hiding the area closes its result, which may first ask about pending edits.
    if (!show && !panel->btFechaConsultaClick()) {
        btedPainelInferior->setChecked(true);
        return;
    }
    panel->setResultAreaVisible(show);
    btedPainelInferior->setChecked(show);
}

void TfScriptSQL::noteRunFromCurrentPage()
{
    if (TfScriptSQLPanel *panel = currentPanel())
        OpenTransaction::instance().noteRunFrom(
            panel, PageControl1->tabText(PageControl1->currentIndex()));
}

void TfScriptSQL::btedExecutarConsultaClick()
{
    if (TfScriptSQLPanel *panel = currentPanel()) {
        noteRunFromCurrentPage();
        panel->runAsQuery();
    }
}

void TfScriptSQL::btedExecutarScriptClick()
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    noteRunFromCurrentPage();
    // The run's worker holds the session without a wait of this thread to end: the flag is
    // read once the run's dialog has closed.
    const auto showTransaction = qScopeGuard([] { OpenTransaction::instance().check(); });
    try {
        if (!Conexao || !ProcessadorScript)
            throw SqlError(QStringLiteral("Not connected"));
        // The run keeps to the session it starts on: one the server ended while idle is
        // renewed now, before it starts, as any statement would renew it. Auto-commit is left
        // as it is: switching it on would commit a transaction a page opened (the worker
        // sets it only when none is open).
        renewLostSession();
        waitForServer(*Conexao, [](Session &session) { session.renewIfEnded(); });
        panel->mMensagens->clear();
        ProcessadorScript->setParamCheck(false);
        ProcessadorScript->clear();
        // The run reads the editor's own bytes, whatever the script's size: no second copy of
        // it. The editor stays read-only until the run's dialog has closed.
        const SqlEditor::TextInPlace script(*panel->SynMemo1);
        const auto forgetScript = qScopeGuard([] {
            if (ProcessadorScript)
                ProcessadorScript->clear();
        });
        ProcessadorScript->setScriptUtf8(script.bytes());
        ProcessadorScript->setSourceEncoding(panel->sourceEncoding());
        TfThreadExecScripts::executeModal(this, *Conexao, *ProcessadorScript);
    } catch (const SqlError &error) {
        panel->showMessages(error.message(), true);
        if (!panel->resultAreaVisible())
            btedPainelInferiorClick();
        panel->PageControl1->setCurrentWidget(panel->TabSheet2);
    }
}

void TfScriptSQL::btedVisualizarImprimirClick()
{
    printScript(true);
}

void TfScriptSQL::btedImprimirClick()
{
    printScript(false);
}

void TfScriptSQL::printScript(bool preview)
{
    TfScriptSQLPanel *panel = currentPanel();
    if (!panel)
        return;
    TextReport report(
        ReportTemplate::fromFile(programFolder() + QStringLiteral("relatorios/edtscriptsql.lrf")));
    report.setLines(panel->SynMemo1->textLines());
    report.setVariable(QStringLiteral("nome_arquivo"), panel->SaveDialog1.FileName);
    if (preview) {
        report.preview(this);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    const int pages = report.prepare(printer);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pages);
    dialog.setFromTo(1, pages);
    if (Dialogs::execDialog(dialog) != QDialog::Accepted)
        return;
    // The user may have picked another printer: print() lays the pages out again for it.
    report.print(printer);
}

bool TfScriptSQL::handleWindowKey(QKeyEvent *event)
{
    std::function<void()> command;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const auto trigger = [](QAction *item) {
        return [item] {
            if (item->isEnabled())
                item->trigger();
        };
    };
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F5)
        command = trigger(MenuItem63);
    else if (modifiers == Qt::NoModifier && event->key() == Qt::Key_F9)
        command = trigger(MenuItem64);
    else if (modifiers == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_F:
            command = trigger(MenuItem22);
            break;
        case Qt::Key_D:
            command = trigger(MenuItem54);
            break;
        case Qt::Key_R:
            command = trigger(MenuItem23);
            break;
        case Qt::Key_S:
            command = [this] { btedSalvarClick(); };
            break;
        case Qt::Key_N:
            command = [this] { btedNovoClick(); };
            break;
        default:
            break;
        }
    }
    if (!command)
        return false;
    // Claiming the shortcut keeps the menu from running the same command a second time.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    command();
    return true;
}

void TfScriptSQL::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TfScriptSQL::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}
