#pragma once

#include "platform/FormatSettings.h"
#include "platform/db/FieldType.h"
#include "platform/db/SqlText.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;

// A failed export (a file that cannot be written, rows that cannot be read); the message is
// meant for the user as it stands.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// One column of the rows as an export sees it.
struct ExportField
{
    QString name; // the column's name in the rows
    QString caption; // the title written into the file (headers, element and key names)
    FieldType type = FieldType::Unknown;
    int size = 0; // characters (bytes for binary columns), 0 when unknown
    int width = 0; // the column's width in fixed-length text
    bool enabled = true; // written into the file
    int source = 0; // the column's position in the rows
};

// The formats every value is written with. They are handed to the writers as they stand:
// an export never reads or changes the program's regional settings. The defaults are the
// locale-independent ones an export starts with.
struct ExportFormatting
{
    QChar decimalSeparator = u'.';
    QChar thousandSeparator; // none
    QString dateFormat = QStringLiteral("yyyy-mm-dd");
    QString timeFormat = QStringLiteral("hh:nn:ss");
    int currencyDecimals = 2;

    // The regional settings record these formats make: the date separator "-", the time
    // separator ":", the rest from the fields above.
    FormatSettings settings() const;
    bool operator==(const ExportFormatting &) const = default;
};

// The width of a field in fixed-length text: its own width when set, else its size (two hex
// digits a byte for binary values) up to 255 and at least its caption's length, 20 when the
// size is unknown.
int fixedTextWidth(const ExportField &field);

// Where the rows come from: walked once, front to back, so a source may stream.
class ExportSource
{
public:
    virtual ~ExportSource() = default;
    // The source's columns, in its own order, every one enabled.
    virtual QList<ExportField> fields() const = 0;
    // Moves to the next row (the first at the first call); false at the end.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The value's text as the server sent it, byte for byte (numbers and times as the server
    // writes them, texts in the connection's character set, binary values as their bytes),
    // when the source has it; a null view otherwise, and for NULL. value() tells the two
    // apart. A writer may use it where it gives the same text as value() does, and so spare
    // the conversion.
    virtual QByteArrayView rawText(int column) const
    {
        Q_UNUSED(column);
        return {};
    }
};

// How a writer turns values into text; shared by all of them.
class ValueFormatter
{
public:
    explicit ValueFormatter(const ExportFormatting &formatting);

    // The text of a value that is not NULL: numbers with the decimal separator and no
    // grouping (floats as the shortest text that reads back as the same number), dates and
    // times in the formats (texts of the server's that are no valid date stay as they came),
    // Booleans as 1 and 0, binary values as hex digits.
    QString text(const QVariant &value, FieldType type) const;
    // Whether text() writes a value of the type as the server's own text of it: decimals
    // while the decimal separator is ".", dates and times in the default formats.
    bool keepsServerText(FieldType type) const;

private:
    ExportFormatting m_formatting;
    FormatSettings m_settings;
    bool m_defaultDates;
};

// What an SQL export needs beyond the rows: the table the rows go into and how the literals
// and names are quoted for its engine.
struct SqlTarget
{
    QString table;
    QString engineFamily = QStringLiteral("mysql");
    BackslashMode backslashMode = BackslashMode::Escape;
};

// Writes rows into one file format. begin() once, row() for each row with the values of
// the enabled fields in their order, end() once; each writes at once to the device, so a
// writer keeps no rows.
class ExportWriter
{
public:
    virtual ~ExportWriter() = default;
    virtual void begin(QIODevice &device, const QList<ExportField> &fields) = 0;
    virtual void row(const QList<QVariant> &values) = 0;
    // Writes the current row of the source, the enabled fields read from their `source`
    // columns, where the writer reads the source itself; false (nothing written) when it
    // takes its values through row().
    virtual bool rowFromSource(const ExportSource &source)
    {
        Q_UNUSED(source);
        return false;
    }
    virtual void end() = 0;
};

// The export formats, in the order they are offered.
enum class ExportFormat { Csv, FixedText, SimpleXml, XmlWithXsd, SimpleJson, Sql, Tex };

struct ExportFormatInfo
{
    ExportFormat format;
    const char *descriptionKey; // the language key of its description
    const char *extension; // without the dot
};
const QList<ExportFormatInfo> &exportFormats();
const ExportFormatInfo &exportFormatInfo(ExportFormat format);

// The writer of a format. The XML with XSD writes its schema into the file `schemaPath`
// names (the export's file name with ".xsd"), which the XML then points to.
std::unique_ptr<ExportWriter> createExportWriter(ExportFormat format,
    const ExportFormatting &formatting, const SqlTarget &sqlTarget = {},
    const QString &schemaPath = {});

// An export: its fields (which are written and in which order), its formats and its file.
class Exporter
{
public:
    ExportFormat format = ExportFormat::Csv;
    QString fileName;
    QList<ExportField> fields; // empty: the source's own, every one enabled
    ExportFormatting formatting;
    SqlTarget sqlTarget;

    // The proposed file name for rows named `name`: path separators and characters no file
    // name may hold become "_", so the name cannot point the file into another folder.
    static QString safeFileName(const QString &name);

    // Called after every so many rows with the rows written so far.
    using Progress = std::function<void(qint64 rows)>;

    // Writes the rows of `source` to the file: the whole file appears only when every row
    // was written (a failure leaves whatever was there before). Throws ExportError. Returns
    // the number of rows written.
    qint64 run(ExportSource &source, const Progress &progress = {});
};
