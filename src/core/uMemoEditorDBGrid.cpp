/*
 * The modal editor of one long text. The constructor builds the toolbar, the line-end menu, the
 * text box and OK/Cancel, and FormShow loads Texto on each show the program asks for, recording
 * the shown text, the text the breaks come from and the form detected in it. Loading a file
 * replaces that base text, and done compares these records on OK to choose between rewriting every
 * break, merging typed breaks into the base text, or leaving Texto untouched. done therefore
 * relies on FormShow having run first.
 */
#include "uMemoEditorDBGrid.h"

#include "core/LanguageTexts.h"
#include "core/TextUtils.h"
#include "core/GridEditing.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Shared by load and save: it alternates a label and its pattern, text files first, then all
// files.
const QString textFilter = QStringLiteral("*.txt|*.txt|*.*|*.*");

} // namespace

// Only a to z move, by the fixed distance between the two ASCII ranges, so "ação" becomes "AçãO";
// the length never changes.
QString upperCaseAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

// The mirror of the upper form: only A to Z move, so "AÇÃO" becomes "aÇÃo".
QString lowerCaseAsciiLetters(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return result;
}

TfMemoEditorDBGrid::TfMemoEditorDBGrid(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fMemoEditorDBGrid"));
    setWindowTitle(QStringLiteral("Memo"));
    // Listing the hints replaces the default set: the window gets maximize and close buttons and
    // no minimize button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    resize(640, 420);

    auto *layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(ToolBar1);

    // Each button gets an auto-raised look and a standard icon, and is added to ToolBar1 in call
    // order, so the order of these calls is the order on the bar.
    const auto button = [this](const char *name, QStyle::StandardPixmap picture) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(style()->standardIcon(picture));
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButton1 = button("ToolButton1", QStyle::SP_ComputerIcon);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Items are checkable; chooseLineBreak keeps exactly one of the three checked.
    const auto item = [this](const char *name, QStyle::StandardPixmap picture) {
        auto *a = PopupMenu1->addAction(style()->standardIcon(picture), QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        return a;
    };
    MenuItem1 = item("MenuItem1", QStyle::SP_ComputerIcon);
    MenuItem2 = item("MenuItem2", QStyle::SP_DriveHDIcon);
    MenuItem3 = item("MenuItem3", QStyle::SP_DesktopIcon);
    ToolButton1->setMenu(PopupMenu1);
    // The arrow part opens the menu, and a click on the main part is also turned into opening it
    // by ToolButton1Click.
    ToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addSeparator();
    ToolButton3 = button("ToolButton3", QStyle::SP_DialogOpenButton);
    ToolButton4 = button("ToolButton4", QStyle::SP_DialogSaveButton);
    ToolBar1->addSeparator();
    ToolButton6 = button("ToolButton6", QStyle::SP_ToolBarHorizontalExtensionButton);
    // Its checked state mirrors whether wrapping is on; ToolButton6Click sets both together.
    ToolButton6->setCheckable(true);
    ToolBar1->addSeparator();
    ToolButton8 = button("ToolButton8", QStyle::SP_ArrowUp);
    // The bar shows icons only, so this text is not drawn beside the icon.
    ToolButton8->setText(QStringLiteral("AB"));
    ToolButton9 = button("ToolButton9", QStyle::SP_ArrowDown);
    ToolButton9->setText(QStringLiteral("ab"));
    ToolButton10 = button("ToolButton10", QStyle::SP_BrowserReload);
    ToolButton10->setText(QStringLiteral("Ab"));

    CampoMemo = new QPlainTextEdit(this);
    CampoMemo->setObjectName(QStringLiteral("CampoMemo"));
    // Starts unwrapped; ToolButton6Click switches between this and wrapping at the widget's width.
    CampoMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    CampoMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CampoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(CampoMemo, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btSalvar = new QPushButton(QStringLiteral("&OK"), this);
    btSalvar->setObjectName(QStringLiteral("btSalvar"));
    btSalvar->setDefault(true);
    buttons->addWidget(btSalvar);
    btCancelar = new QPushButton(this);
    btCancelar->setObjectName(QStringLiteral("btCancelar"));
    buttons->addWidget(btCancelar);
    layout->addLayout(buttons);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { ToolButton3Click(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { ToolButton4Click(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { ToolButton6Click(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
    connect(ToolButton9, &QToolButton::clicked, this, [this] { ToolButton9Click(); });
    connect(ToolButton10, &QToolButton::clicked, this, [this] { ToolButton10Click(); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    connect(MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(MenuItem3, &QAction::triggered, this, [this] { MenuItem3Click(); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { btSalvarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    // Only the texts that do not depend on Texto are set here; the hints and the text itself come
    // in FormShow.
    FormCreate();
}

TfMemoEditorDBGrid::~TfMemoEditorDBGrid() = default;

void TfMemoEditorDBGrid::FormCreate()
{
    btCancelar->setText(textOf(u"dmemo_0"));
    MenuItem1->setText(QStringLiteral("Windows® ") + textOf(u"dmemo_1"));
    MenuItem2->setText(QStringLiteral("Linux (Unix) ") + textOf(u"dmemo_1"));
    MenuItem3->setText(QStringLiteral("Mac OS ") + textOf(u"dmemo_1"));
}

void TfMemoEditorDBGrid::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore. Skipping them keeps the
    // user's edits from being overwritten by Texto again.
    if (!event->spontaneous())
        FormShow();
}

void TfMemoEditorDBGrid::FormShow()
{
    // Read at every show and prefixed to the chosen item's text in chooseLineBreak's hint.
    m_hintPrefix = textOf(u"dmemo_2") + QStringLiteral("\r\n\r\n");
    ToolButton3->setToolTip(textOf(u"dmemo_3"));
    ToolButton4->setToolTip(textOf(u"dmemo_4"));
    ToolButton6->setToolTip(textOf(u"dmemo_5"));
    ToolButton8->setToolTip(textOf(u"dmemo_6"));
    ToolButton9->setToolTip(textOf(u"dmemo_7"));
    ToolButton10->setToolTip(textOf(u"dmemo_8"));
    CampoMemo->setPlainText(Texto);
    // Taken back from the editor rather than from Texto, so that done compares like with like and
    // sees only the user's edits.
    m_shownText = CampoMemo->toPlainText();
    m_baseText = Texto;
    m_fileLoaded = false;

    QAction *const items[] = { MenuItem1, MenuItem2, MenuItem3 };
    int mode = DetectaQuebraLinha(Texto);
    // A text without breaks takes this system's own form, so that a break typed into an empty
    // cell is stored as LF.
    if (!Texto.contains(u'\n') && !Texto.contains(u'\r'))
        mode = LineBreakLf;
    // The form indexes the three-item array below, so anything outside 0 to 2 falls back to CR LF.
    if (mode < 0 || mode > 2)
        mode = LineBreakCrLf;
    m_detectedLineBreak = mode;
    m_typedLineBreak = mode;
    QAction *detected = items[mode];
    // A second show of the same window must not mark the detected form twice.
    const QString suffix = QLatin1Char(' ') + textOf(u"dmemo_9");
    if (!detected->text().endsWith(suffix))
        detected->setText(detected->text() + suffix);
    chooseLineBreak(detected);
}

void TfMemoEditorDBGrid::chooseLineBreak(QAction *item)
{
    for (QAction *each : { MenuItem1, MenuItem2, MenuItem3 })
        each->setChecked(each == item);
    ToolButton1->setIcon(item->icon());
    ToolButton1->setToolTip(m_hintPrefix + item->text());
}

// Neither MenuItem2 nor MenuItem3 checked, including none at all, means CR LF.
int TfMemoEditorDBGrid::chosenLineBreak() const
{
    if (MenuItem2->isChecked())
        return LineBreakLf;
    if (MenuItem3->isChecked())
        return LineBreakCr;
    return LineBreakCrLf;
}

bool TfMemoEditorDBGrid::FormKeyDown(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    btCancelarClick();
    return true;
}

void TfMemoEditorDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void TfMemoEditorDBGrid::ToolButton1Click()
{
    // Clicking the main part opens the same menu as the arrow.
    ToolButton1->showMenu();
}

void TfMemoEditorDBGrid::MenuItem1Click()
{
    chooseLineBreak(MenuItem1);
}

void TfMemoEditorDBGrid::MenuItem2Click()
{
    chooseLineBreak(MenuItem2);
}

void TfMemoEditorDBGrid::MenuItem3Click()
{
    chooseLineBreak(MenuItem3);
}

void TfMemoEditorDBGrid::ToolButton3Click()
{
    const QString path = Dialogs::openFileName(QString(), QString(), textFilter);
    if (path.isEmpty())
        return;
    // The file's breaks are kept as the file has them; breaks typed afterwards take the file's
    // form, or the cell's when the file has none.
    m_baseText = QString::fromUtf8(readFileBytes(path));
    // A file with no breaks leaves the typed form as the cell's. The detected form and the menu
    // choice are untouched, so OK still merges rather than rewrites.
    if (m_baseText.contains(u'\n') || m_baseText.contains(u'\r'))
        m_typedLineBreak = DetectaQuebraLinha(m_baseText);
    CampoMemo->setPlainText(m_baseText);
    m_shownText = CampoMemo->toPlainText();
    // Forces done to merge from the file's text even when the user types nothing more.
    m_fileLoaded = true;
}

void TfMemoEditorDBGrid::ToolButton4Click()
{
    QString path
        = Dialogs::saveFileName(QString(), QString(), textFilter, QStringLiteral("memo.txt"));
    if (path.isEmpty())
        return;
    // Only a path without any dot gets the extension: "notes" becomes "notes.txt", while
    // "notes.md" stays.
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".txt");
    QFile file(path);
    // Saved as UTF-8 with CR LF breaks, whatever the menu shows. A failed open or a short write
    // throws with the path and the file's error text.
    const QByteArray lines = ConverteQuebraLinha(CampoMemo->toPlainText(), LineBreakCrLf).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(lines) != lines.size())
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}

void TfMemoEditorDBGrid::ToolButton6Click()
{
    // The current mode being NoWrap means this click turns wrapping on.
    const bool wrap = CampoMemo->lineWrapMode() == QPlainTextEdit::NoWrap;
    ToolButton6->setChecked(wrap);
    CampoMemo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TfMemoEditorDBGrid::replaceSelection(QString (*convert)(const QString &))
{
    QTextCursor cursor = CampoMemo->textCursor();
    // The editor marks line breaks inside a selection with the paragraph separator.
    const QString selected
        = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // A selection of only spaces or breaks is left as it is.
    if (selected.trimmed().isEmpty())
        return;
    // Inserting replaces the selection; a "\n" in the converted text becomes a new paragraph
    // again. Setting the cursor back leaves it after the inserted text with nothing selected.
    cursor.insertText(convert(selected));
    cursor.clearSelection();
    CampoMemo->setTextCursor(cursor);
}

void TfMemoEditorDBGrid::ToolButton8Click()
{
    replaceSelection(upperCaseAsciiLetters);
}

void TfMemoEditorDBGrid::ToolButton9Click()
{
    replaceSelection(lowerCaseAsciiLetters);
}

void TfMemoEditorDBGrid::ToolButton10Click()
{
    replaceSelection(AlternaCaixa);
}

void TfMemoEditorDBGrid::btSalvarClick()
{
    done(QDialog::Accepted);
}

void TfMemoEditorDBGrid::btCancelarClick()
{
    done(QDialog::Rejected);
}

// Reached by OK, by Cancel and by Escape, which goes through btCancelarClick.
void TfMemoEditorDBGrid::done(int result)
{
    // OK on a text left as it was, in the form it came in, hands it back byte for byte: a text
    // mixing its breaks is not rewritten to one form behind the user's back. Nor is an edited
    // one: the breaks the user did not touch stay as they were, typed ones take the text's
    // form. Only a form the user chose from the menu rewrites every break.
    const QString text = CampoMemo->toPlainText();
    if (result == QDialog::Accepted) {
        // A form chosen from the menu differing from the detected one rewrites every break of the
        // whole text.
        if (chosenLineBreak() != m_detectedLineBreak)
            Texto = ConverteQuebraLinha(text, chosenLineBreak());
        else if (text != m_shownText || m_fileLoaded)
            Texto = keepLineBreaks(m_baseText, m_shownText, text, m_typedLineBreak);
    }
    // A rejected close never writes Texto, so it keeps what the caller handed in.
    QDialog::done(result);
}
