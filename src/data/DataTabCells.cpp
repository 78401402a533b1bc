#include "DataTabCells.h"

#include "platform/FormatSettings.h"
#include "platform/db/Field.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

// How many bytes of a binary value a cell shows in hex.
constexpr qsizetype binaryPrefixBytes = 32;

// Whether bytes are text: valid UTF-8 without control characters other than tabs and line
// breaks. The bytes may be a prefix that ends inside a character.
bool readsAsText(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7f)
            return false;
    }
    // Leave out the last multi-byte character, which the prefix may have cut.
    qsizetype end = bytes.size();
    while (end > 0 && bytes.size() - end < 4
        && (static_cast<unsigned char>(bytes.at(end - 1)) & 0xC0) == 0x80)
        --end;
    if (end > 0 && static_cast<unsigned char>(bytes.at(end - 1)) >= 0xC0)
        --end;
    else if (end < bytes.size())
        return false; // continuation bytes without a lead byte
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).first(end));
    return !decoder.hasError();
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
        const QByteArray prefix = bytes.left(qsizetype(maxCellTextLength + 1) * 4);
        if (!readsAsText(prefix)) {
            // A picture or other binary value: its first bytes in hex, not a row of
            // replacement characters.
            QString hex = QStringLiteral("0x")
                + QString::fromLatin1(bytes.left(binaryPrefixBytes).toHex().toUpper());
            if (bytes.size() > binaryPrefixBytes)
                hex += QChar(0x2026);
            return hex;
        }
        return cut(QString::fromUtf8(prefix));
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
