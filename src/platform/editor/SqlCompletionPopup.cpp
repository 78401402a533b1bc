/*
 * Shows a frameless tool-tip window under the caret of a SqlEditor and drives it from an event
 * filter on that editor, so the editor keeps the focus. execute asks the model for candidates and
 * records the word's start byte and line. Each keystroke is forwarded to the editor first, then
 * refilter narrows the candidates to the word now typed. accept replaces the whole word with the
 * chosen item in one undo action. Positions are Scintilla byte offsets in UTF-8, so character
 * counts are converted to bytes wherever they meet. m_shown always mirrors the list rows, which is
 * how a row index maps back to an item.
 */
#include "SqlCompletionPopup.h"

#include "SqlEditor.h"
#include "platform/ui/TextLookup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QSizeGrip>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Holds the CompletionCategory as an int on each row so the delegate can choose its look.
constexpr int CategoryRole = Qt::UserRole + 1;
// Used both for the pop-up's height and as the Page Up/Page Down step.
constexpr int VisibleRows = 8;
constexpr int PopupWidth = 400;

// Shared by paint, sizeHint and placeAtCaret, so row height and placement agree.
QFont itemFont(bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(10);
    font.setBold(bold);
    return font;
}

struct CategoryLook
{
    QColor colour;
    QString label;
    int picture = -1;
};

// Labels end in a space. The picture is an index into pictures(). None yields an empty label and
// -1, so the delegate draws neither.
CategoryLook lookOf(CompletionCategory category)
{
    switch (category) {
    case CompletionCategory::Table:
        return { QColor(255, 0, 255), lookupText(u"dctab_tabela") + u' ', 0 };
    case CompletionCategory::Keyword:
        return { QColor(255, 0, 0), QStringLiteral("sql "), 1 };
    case CompletionCategory::DataType:
        return { QColor(0, 0, 255), lookupText(u"dctab_tipo") + u' ', 3 };
    case CompletionCategory::Function:
        return { QColor(0, 215, 0), lookupText(u"dctab_funcao") + u' ', 2 };
    case CompletionCategory::Column:
        return { QColor(0, 0, 255), lookupText(u"dctab_campo") + u' ', 4 };
    case CompletionCategory::None:
        break;
    }
    return {};
}

// The item pictures: 0 table, 1 keyword, 2 function, 3 data type, 4 column.
const QList<QPixmap> &pictures()
{
    // Built once on the first call; the order of looks fixes the picture numbers in the comment
    // above.
    static const QList<QPixmap> list = [] {
        const struct
        {
            QColor colour;
            char letter;
        } looks[] = { { QColor(255, 0, 255), 'T' }, { QColor(255, 0, 0), 'K' },
            { QColor(0, 160, 0), 'F' }, { QColor(0, 0, 255), 'D' }, { QColor(0, 96, 192), 'C' } };
        QList<QPixmap> made;
        for (const auto &look : looks) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(look.colour);
            painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(look.letter)));
            made << pixmap;
        }
        return made;
    }();
    return list;
}

// Paints an item as category label and picture, then the item in bold, all at fixed offsets
// so that the items line up in columns whatever their category.
class CompletionItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const auto category = CompletionCategory(index.data(CategoryRole).toInt());
        const CategoryLook look = lookOf(category);
        const QRect rect = option.rect;
        painter->save();
        painter->fillRect(rect,
            selected ? option.palette.brush(QPalette::Highlight)
                     : option.palette.brush(QPalette::Base));
        painter->setFont(itemFont(false));
        if (!look.label.isEmpty()) {
            painter->setPen(selected ? QColor(Qt::white) : look.colour);
            painter->drawText(QRect(rect.x() + 24, rect.y(), rect.width() - 24, rect.height()),
                Qt::AlignLeft | Qt::AlignVCenter, look.label);
        }
        if (look.picture >= 0)
            painter->drawPixmap(rect.x() + 2, rect.y() + 1, pictures().at(look.picture));
        // The text column starts after the width of the "dctab_comando" label plus three spaces,
        // whatever this row's own label is, so all item texts line up.
        const int textX = rect.x() + 24
            + QFontMetrics(itemFont(false))
                  .horizontalAdvance(lookupText(u"dctab_comando") + QLatin1String("   "));
        painter->setFont(itemFont(true));
        painter->setPen(selected ? QColor(Qt::white) : QColor(0, 0, 128));
        // qMax keeps the width from going negative when the pop-up is narrower than the label
        // column.
        painter->drawText(QRect(textX, rect.y(), qMax(0, rect.right() - textX), rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Uses the same formula as the row height in placeAtCaret.
        size.setHeight(qMax(18, QFontMetrics(itemFont(true)).height() + 2));
        return size;
    }
};

} // namespace

const QString &SqlCompletionPopup::endOfTokenCharacters()
{
    static const QString characters = QStringLiteral("<>()[].,;=|-+:*%/");
    return characters;
}

SqlCompletionPopup::SqlCompletionPopup(SqlEditor *editor)
    : QFrame(editor, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_editor(editor)
{
    // Showing without activation, together with the NoFocus policies below, leaves keystrokes with
    // the editor, where eventFilter sees them.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    m_items = new QStandardItemModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("items"));
    m_list->setModel(m_items);
    m_list->setItemDelegate(new CompletionItemDelegate(m_list));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    // A click accepts with no end key, just as Enter does.
    connect(m_list, &QListView::clicked, this, [this] { accept(QChar()); });
    editor->installEventFilter(this);
}

SqlCompletionPopup::~SqlCompletionPopup() = default;

int SqlCompletionPopup::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString SqlCompletionPopup::lineTextBeforeCaret() const
{
    // Scintilla positions are bytes. The buffer has one extra byte for the NUL that
    // SCI_GETTEXTRANGE writes, and that byte is cut off before decoding.
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret);
    const long lineStart = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    QByteArray bytes(caret - lineStart + 1, '\0');
    if (caret > lineStart)
        m_editor->SendScintilla(
            QsciScintillaBase::SCI_GETTEXTRANGE, lineStart, caret, bytes.data());
    bytes.resize(caret - lineStart);
    return QString::fromUtf8(bytes);
}

void SqlCompletionPopup::execute()
{
    if (!m_editor)
        return;
    const QString before = lineTextBeforeCaret();
    const CompletionContext context = SqlCompletionModel::contextAt(before);
    // May call the column lister. An exception leaves before anything is shown.
    m_candidates = m_model.itemsFor(before);
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Example: with the caret at byte 120 and the word "café" (5 UTF-8 bytes), the word starts at
    // byte 115.
    m_wordStartByte = caret - context.word.toUtf8().size();
    m_line = int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret));
    fill(SqlCompletionModel::filtered(m_candidates, context.word));
    placeAtCaret();
    show();
}

void SqlCompletionPopup::close()
{
    hide();
    m_candidates.clear();
}

void SqlCompletionPopup::fill(const QList<CompletionItem> &items)
{
    m_shown = items;
    m_items->clear();
    for (const CompletionItem &item : items) {
        auto *row = new QStandardItem(item.text);
        row->setData(int(item.category), CategoryRole);
        m_items->appendRow(row);
    }
    if (!items.isEmpty())
        m_list->setCurrentIndex(m_items->index(0, 0));
}

// Caret coordinates are in viewport space and are mapped to global because the pop-up is a
// top-level window.
void SqlCompletionPopup::placeAtCaret()
{
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int x = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, caret));
    const int y = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, caret));
    const int lineHeight = int(m_editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, m_line));
    const QPoint at = m_editor->viewport()->mapToGlobal(QPoint(x, y + lineHeight));
    const int rowHeight = qMax(18, QFontMetrics(itemFont(true)).height() + 2);
    // Example: with rows of 18 pixels, the height is 144 plus twice the list frame plus 18.
    resize(PopupWidth, VisibleRows * rowHeight + 2 * m_list->frameWidth() + 16 + 2);
    move(at);
}

// Narrows from m_candidates rather than m_shown, so deleting characters widens the list again.
void SqlCompletionPopup::refilter()
{
    if (!m_editor || !isOpen())
        return;
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int line = int(m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret));
    // Leaving the line, or moving before the word start (for example by backspacing past it), ends
    // the completion.
    if (line != m_line || caret < m_wordStartByte) {
        close();
        return;
    }
    QByteArray bytes(caret - m_wordStartByte + 1, '\0');
    if (caret > m_wordStartByte)
        m_editor->SendScintilla(
            QsciScintillaBase::SCI_GETTEXTRANGE, long(m_wordStartByte), caret, bytes.data());
    bytes.resize(caret - m_wordStartByte);
    const QString word = QString::fromUtf8(bytes);
    // A typed character that is not a word character (when it is not among the end-of-token
    // characters handled by eventFilter) ends the completion instead of filtering.
    if (!std::all_of(word.cbegin(), word.cend(), isCompletionWordCharacter)) {
        close();
        return;
    }
    fill(SqlCompletionModel::filtered(m_candidates, word));
}

void SqlCompletionPopup::accept(QChar endKey)
{
    const int row = currentRow();
    // The row must index m_shown, since m_shown holds the items the rows show.
    if (!m_editor || row < 0 || row >= m_shown.size()) {
        close();
        return;
    }
    bool opensColumns = false;
    const QString text
        = SqlCompletionModel::insertionFor(m_shown.at(row), m_quote, endKey, &opensColumns);

    // The whole word goes, also the part of it after the caret.
    const long caret = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long lineEnd = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, m_line);
    QByteArray after(lineEnd - caret + 1, '\0');
    if (lineEnd > caret)
        m_editor->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, caret, lineEnd, after.data());
    after.resize(lineEnd - caret);
    long wordEnd = caret;
    // Extends the replaced range over word characters after the caret. For "na|me", wordEnd
    // becomes the caret plus 2 bytes.
    for (const QChar c : QString::fromUtf8(after)) {
        if (!isCompletionWordCharacter(c))
            break;
        wordEnd += QString(c).toUtf8().size();
    }

    const QByteArray utf8 = text.toUtf8();
    // Replacing and moving the caret happen in one undo action, so a single undo removes the
    // completion.
    m_editor->beginUndoAction();
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, long(m_wordStartByte), wordEnd);
    m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, utf8.size(), utf8.constData());
    m_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, long(m_wordStartByte + utf8.size()));
    m_editor->endUndoAction();
    close();
    // Emitted after close, so handlers see the pop-up already closed, and a columnsWanted handler
    // can call execute again.
    emit accepted(text);
    if (opensColumns)
        emit columnsWanted();
}

bool SqlCompletionPopup::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as our parent, a plain QObject: the editor still sends focus-out and hide while
    // it is being destroyed, when it is no longer a SqlEditor that m_editor may be cast to.
    if (watched != parent())
        return QFrame::eventFilter(watched, event);
    // Returns false so the editor still handles its own focus-out or hide.
    if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide) {
        if (isOpen())
            close();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl+Space opens the pop-up, or reopens it at the caret, whether or not it is already open.
    if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
        execute();
        return true;
    }
    if (!isOpen())
        return false;

    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        accept(QChar());
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int rows = m_items->rowCount();
        if (rows == 0)
            return true;
        const int step = key->key() == Qt::Key_Up ? -1
            : key->key() == Qt::Key_Down          ? 1
            : key->key() == Qt::Key_PageUp        ? -VisibleRows
                                                  : VisibleRows;
        // Clamped to the list. With 3 rows and row 1 current, Page Down gives row 2.
        const int row = qBound(0, currentRow() + step, rows - 1);
        m_list->setCurrentIndex(m_items->index(row, 0));
        return true;
    }
    // These keys move the caret away from the word. The pop-up closes and the key goes on to the
    // editor.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        close();
        return false;
    default:
        break;
    }

    const QString typed = key->text();
    if (typed.size() == 1 && endOfTokenCharacters().contains(typed.at(0))) {
        // Only a word that really starts the chosen item completes it; "a+" stays "a+".
        const QString before = lineTextBeforeCaret();
        const QString word = SqlCompletionModel::contextAt(before).word;
        const int row = currentRow();
        // The word is read afresh from the editor, so it matches what is actually before the
        // caret.
        const bool matches = !word.isEmpty() && row >= 0
            && m_shown.at(row).text.startsWith(word, Qt::CaseInsensitive);
        if (!matches) {
            close();
            return false;
        }
        const bool tableByDot
            = typed.at(0) == u'.' && m_shown.at(row).category == CompletionCategory::Table;
        // Returning false for every character except the table dot lets the editor type that
        // character after the inserted text.
        accept(typed.at(0));
        // The dot after a table is part of the inserted text; any other character is typed.
        return tableByDot;
    }

    // Anything else is typed into the editor first; then the list follows the word.
    if (m_forwarding)
        return false;
    // sendEvent passes the same event through this filter again. The flag makes that second pass
    // return false, so the editor handles the key normally.
    m_forwarding = true;
    QCoreApplication::sendEvent(m_editor, event);
    m_forwarding = false;
    // Runs after the editor has applied the key, so the word read includes it.
    refilter();
    return true;
}
