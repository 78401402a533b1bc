#include "DataTabCells.h"

#include "platform/FormatSettings.h"
#include "platform/db/Field.h"

#include <QByteArray>

QString GridMemoFieldGetText(const QVariant &value)
{
    const auto cut = [](QString text) {
        if (text.size() > maxCellTextLength) {
            text.truncate(maxCellTextLength);
            text += QChar(0x2026);
        }
        return text;
    };
    switch (value.typeId()) {
    case QMetaType::QString: {
        // Copying only the prefix: a 16 MB text must not be copied to paint one cell.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.size() > maxCellTextLength)
            return cut(text.left(maxCellTextLength + 1));
        return text;
    }
    case QMetaType::QByteArray: {
        // A UTF-8 character is at most four bytes: this many bytes hold the whole prefix.
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        return cut(QString::fromUtf8(bytes.left(qsizetype(maxCellTextLength + 1) * 4)));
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
