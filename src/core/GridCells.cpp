#include "GridCells.h"

#include "platform/FormatSettings.h"
#include "platform/db/Field.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// How many bytes of a binary value a cell shows in hex.
constexpr qsizetype binaryPrefixBytes = 32;

// The text of bytes that are valid UTF-8 without control characters other than tabs and line
// breaks; nothing otherwise. The bytes may be a prefix that ends inside a character: the
// decoder keeps such a tail as pending input rather than an error, and leaves it out.
std::optional<QString> decodedText(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : std::as_const(text)) {
        const char16_t unit = c.unicode();
        if ((unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') || unit == 0x7f)
            return std::nullopt;
    }
    return text;
}

} // namespace

QString GridMemoFieldGetText(const QVariant &value)
{
    // One line per cell: the line breaks read as blanks, so words on two lines stay apart.
    const auto cut = [](QString text) {
        if (text.size() > maxCellTextLength) {
            text.truncate(maxCellTextLength);
            text += QChar(0x2026);
        }
        for (QChar &c : text) {
            if (c == u'\n' || c == u'\r')
                c = u' ';
        }
        return text;
    };
    switch (value.typeId()) {
    case QMetaType::QString: {
        // Copying only the prefix: a 16 MB text must not be copied to paint one cell.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.size() > maxCellTextLength)
            return cut(text.left(maxCellTextLength + 1));
        if (!text.contains(u'\n') && !text.contains(u'\r'))
            return text;
        return cut(text);
    }
    case QMetaType::QByteArray: {
        // A UTF-8 character is at most four bytes: this many bytes hold the whole prefix.
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        const QByteArrayView prefix = QByteArrayView(bytes).first(
            std::min(bytes.size(), qsizetype(maxCellTextLength + 1) * 4));
        std::optional<QString> text = decodedText(prefix);
        if (!text) {
            // A picture or other binary value: its first bytes in hex, not a row of
            // replacement characters.
            QString hex = QStringLiteral("0x")
                + QString::fromLatin1(bytes.left(binaryPrefixBytes).toHex().toUpper());
            if (bytes.size() > binaryPrefixBytes)
                hex += QChar(0x2026);
            return hex;
        }
        return cut(*std::move(text));
    }
    default:
        return cut(valueText(value));
    }
}

QString GridFloatFieldGetText(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return valueText(value);
    return formatSettings().formatFloat(number);
}

DataTabCellDelegate::DataTabCellDelegate(DataGrid *grid, Kind kind)
    : DataGridDelegate(grid)
    , m_kind(kind)
{
}

QString DataTabCellDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (!value.isValid())
        return DataGridDelegate::displayText(value, locale);
    return m_kind == Kind::Memo ? GridMemoFieldGetText(value) : GridFloatFieldGetText(value);
}
