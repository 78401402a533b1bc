/*
 * Writes rows from an export source into a file of a chosen format. Exporter::run keeps the
 * enabled fields, opens a QSaveFile and feeds each row to a writer from createExportWriter, which
 * either reads the source itself or takes the values run gathered. ValueFormatter turns single
 * values into text using the separators and date and time formats of ExportFormatting, whose
 * settings() builds the FormatSettings it uses. Failures surface as ExportError exceptions.
 */
#include "Exporter.h"

#include "platform/ui/LibraryTexts.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTime>

ExportError::ExportError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

FormatSettings ExportFormatting::settings() const
{
    FormatSettings settings;
    settings.setDecimalSeparator(decimalSeparator);
    settings.setThousandSeparator(thousandSeparator);
    settings.setDateSeparator(u'-');
    settings.setTimeSeparator(u':');
    settings.setShortDateFormat(dateFormat);
    settings.setShortTimeFormat(timeFormat);
    settings.setLongTimeFormat(timeFormat);
    // Clamping before narrowing to quint8 keeps the count from wrapping: -3 becomes 0 and 300
    // becomes 255.
    settings.setCurrencyDecimals(quint8(qBound(0, currencyDecimals, 255)));
    return settings;
}

// m_defaultDates is true only when both the date and the time format equal those of a
// default-built ExportFormatting.
ValueFormatter::ValueFormatter(const ExportFormatting &formatting)
    : m_formatting(formatting)
    , m_settings(formatting.settings())
    , m_defaultDates(formatting.dateFormat == ExportFormatting().dateFormat
          && formatting.timeFormat == ExportFormatting().timeFormat)
{
}

QString ValueFormatter::text(const QVariant &value, FieldType type) const
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        // Booleans become "1" or "0" regardless of locale.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back as the same number: fifteen digits would turn
        // the largest doubles into numbers no server accepts.
        QString text = QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // A null separator keeps the point, so 1.5 with ',' gives "1,5" and with none gives "1.5".
        text.replace(u'.',
            m_formatting.decimalSeparator.isNull() ? QChar(u'.') : m_formatting.decimalSeparator);
        return text;
    }
    case QMetaType::QByteArray:
        // Byte arrays are written as hex, two characters per byte.
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDate:
        return m_settings.formatDate(value.toDate());
    case QMetaType::QTime:
        return m_settings.formatShortTime(value.toTime());
    case QMetaType::QDateTime:
        // Date-times use the date format and the time format joined by one space.
        return m_settings.formatDateTime(
            QString(m_formatting.dateFormat + u' ' + m_formatting.timeFormat), value.toDateTime());
    default:
        break;
    }
    QString text = value.toString();
    // Decimal values that arrive as text get the same swap, so "12.50" with ',' becomes "12,50".
    if (type == FieldType::Decimal && m_formatting.decimalSeparator != u'.'
        && !m_formatting.decimalSeparator.isNull())
        text.replace(u'.', m_formatting.decimalSeparator);
    // Only strings are reparsed below, and only when a custom date or time format asks for it.
    if (m_defaultDates || value.typeId() != QMetaType::QString)
        return text;
    // The server's own texts of dates and times; zero dates and times beyond a day stay.
    if (type == FieldType::Date) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        // Text that does not parse as an ISO date, such as a zero date, is passed through
        // unchanged.
        return date.isValid() ? m_settings.formatDate(date) : text;
    }
    if (type == FieldType::Time) {
        const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
        return time.isValid() ? m_settings.formatShortTime(time) : text;
    }
    if (type == FieldType::DateTime || type == FieldType::TimeStamp) {
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        return moment.isValid() ? m_settings.formatDateTime(
                   QString(m_formatting.dateFormat + u' ' + m_formatting.timeFormat), moment)
                                : text;
    }
    return text;
}

// Tells whether the server's text for a field type already matches the output: decimals only with
// a '.' or unset separator, date and time types only with the default formats, all other types
// never.
bool ValueFormatter::keepsServerText(FieldType type) const
{
    switch (type) {
    case FieldType::Decimal:
        return m_formatting.decimalSeparator == u'.' || m_formatting.decimalSeparator.isNull();
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
        return m_defaultDates;
    default:
        return false;
    }
}

const QList<ExportFormatInfo> &exportFormats()
{
    static const QList<ExportFormatInfo> formats = {
        { ExportFormat::Csv, "exp_formato_csv", "csv" },
        { ExportFormat::FixedText, "exp_formato_fixo", "txt" },
        { ExportFormat::SimpleXml, "exp_formato_xml", "xml" },
        { ExportFormat::XmlWithXsd, "exp_formato_xsd", "xml" },
        { ExportFormat::SimpleJson, "exp_formato_json", "json" },
        { ExportFormat::Sql, "exp_formato_sql", "sql" },
        { ExportFormat::Tex, "exp_formato_tex", "tex" },
    };
    return formats;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo &info : exportFormats()) {
        if (info.format == format)
            return info;
    }
    // An unknown format falls back to the first entry, CSV.
    return exportFormats().front();
}

QString Exporter::safeFileName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        // Path separators, characters reserved in file names and control characters all become
        // '_'.
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
            || c == u'>' || c == u'|' || c.unicode() < 0x20)
            c = u'_';
    }
    // "." and ".." name folders, not files.
    if (safe.startsWith(u'.'))
        safe.replace(0, 1, u'_');
    return safe;
}

namespace {

QString schemaPathOf(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The schema sits beside the output with its last suffix swapped, so "/out/a.b.xml" gives
    // "/out/a.b.xsd".
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xsd");
}

} // namespace

qint64 Exporter::run(ExportSource &source, const Progress &progress)
{
    QList<ExportField> chosen;
    // An empty field list means the source's own fields. Either way, only enabled fields are kept,
    // in their order.
    for (const ExportField &field : fields.isEmpty() ? source.fields() : fields) {
        if (field.enabled)
            chosen.append(field);
    }
    if (chosen.isEmpty())
        throw ExportError(libraryText(LibraryModule::Exporters, u"export_no_field_chosen",
            u"No field is chosen for the export"));

    // QSaveFile writes to a temporary file and replaces the target only at commit, so a thrown
    // error leaves any earlier file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(file.errorString());
    const std::unique_ptr<ExportWriter> writer = createExportWriter(format, formatting, sqlTarget,
        format == ExportFormat::XmlWithXsd ? schemaPathOf(fileName) : QString());
    writer->begin(file, chosen);
    QList<QVariant> values(chosen.size());
    qint64 rows = 0;
    while (source.next()) {
        // When the writer does not take the row itself, values are gathered in chosen order into
        // one list reused for every row.
        if (!writer->rowFromSource(source)) {
            for (qsizetype i = 0; i < chosen.size(); ++i)
                values[i] = source.value(chosen.at(i).source);
            writer->row(values);
        }
        ++rows;
        // Progress is reported every 1000 rows and once more with the final count after commit.
        if (progress && rows % 1000 == 0)
            progress(rows);
        // A write error stops the export at once instead of only surfacing at commit.
        if (file.error() != QFileDevice::NoError)
            throw ExportError(file.errorString());
    }
    writer->end();
    if (!file.commit())
        throw ExportError(file.errorString());
    if (progress)
        progress(rows);
    return rows;
}
