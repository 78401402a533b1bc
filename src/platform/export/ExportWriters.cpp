// The seven writers. Each escapes its own format: CSV quotes, XML through QXmlStreamWriter,
// JSON strings, SQL literals and names through the quoting helpers, TeX specials.

#include "Exporter.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// Writes text to the device as UTF-8, one piece per row, so no row is kept.
class TextWriter : public ExportWriter
{
public:
    explicit TextWriter(const ExportFormatting &formatting)
        : m_values(formatting)
    {
    }

    void begin(QIODevice &device, const QList<ExportField> &fields) override
    {
        m_device = &device;
        m_fields = fields;
        start();
    }
    void end() override
    {
        finish();
        flush();
    }

protected:
    virtual void start() { }
    virtual void finish() { }

    // Collected and handed to the device in large pieces: one write a row costs more than
    // the row's own text.
    void write(const QString &text)
    {
        m_pending += text.toUtf8();
        if (m_pending.size() >= 256 * 1024)
            flush();
    }
    void flush()
    {
        if (!m_pending.isEmpty() && m_device->write(m_pending) != m_pending.size())
            throw ExportError(m_device->errorString());
        m_pending.resize(0);
    }
    QString valueText(const QVariant &value, int column) const
    {
        return m_values.text(value, m_fields.at(column).type);
    }
    bool isNumber(int column) const { return isNumericType(m_fields.at(column).type); }

    QIODevice *m_device = nullptr;
    QList<ExportField> m_fields;
    ValueFormatter m_values;
    QByteArray m_pending;
};

// ---------------------------------------------------------------- CSV

// RFC 4180: a header line of the captions, a line per row ended by CRLF, fields that hold
// the separator, a quote, a line break or blanks at either end put in quotes with their
// quotes doubled. NULL is an empty field, an empty text an empty pair of quotes.
class CsvWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

    void start() override
    {
        QString line;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (i > 0)
                line += u',';
            line += quoted(m_fields.at(i).caption, false);
        }
        write(line + QStringLiteral("\r\n"));
    }

    void row(const QList<QVariant> &values) override
    {
        QString line;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += u',';
            if (!values.at(i).isNull())
                line += quoted(valueText(values.at(i), int(i)), true);
        }
        write(line + QStringLiteral("\r\n"));
    }

    // The server's texts go into the line as they came wherever they are what row() would
    // write; the other values take row()'s way.
    bool rowFromSource(const ExportSource &source) override
    {
        // Room for the longest text the server's values can take (every character doubled
        // and the whole in quotes, a double's shortest text) is made once; they are written
        // into it in place.
        m_raw.resize(size_t(m_fields.size()));
        qsizetype longest = 2;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const QByteArrayView raw = source.rawText(m_fields.at(i).source);
            m_raw[size_t(i)] = raw;
            longest += 3 + 2 * raw.size() + (m_fields.at(i).type == FieldType::Float ? 32 : 0);
        }
        const qsizetype start = m_pending.size();
        m_pending.resize(start + longest);
        char *p = m_pending.data() + start;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (i > 0)
                *p++ = ',';
            const ExportField &field = m_fields.at(i);
            const QByteArrayView raw = m_raw[size_t(i)];
            if (!raw.isNull()) {
                if (char *end = writeServerText(p, raw, field.type)) {
                    p = end;
                    continue;
                }
            }
            const QVariant value = source.value(field.source);
            if (value.isNull())
                continue;
            const QByteArray text = quoted(valueText(value, int(i)), true).toUtf8();
            // The room of the values still to come stays behind this one.
            const qsizetype at = p - m_pending.constData();
            m_pending.resize(m_pending.size() + text.size());
            p = m_pending.data() + at;
            std::memcpy(p, text.constData(), size_t(text.size()));
            p += text.size();
        }
        *p++ = '\r';
        *p++ = '\n';
        m_pending.resize(p - m_pending.constData());
        if (m_pending.size() >= 256 * 1024)
            flush();
        return true;
    }

private:
    // Writes the server's text of a value at p when it is what row() writes for it, and
    // returns the end of it; nullptr, and nothing written, when it is not. p has room for
    // the text with every character doubled and quotes round it, and 32 more for a double.
    char *writeServerText(char *p, QByteArrayView raw, FieldType type) const
    {
        switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            // Not "007" (ZEROFILL) nor "-0": row() writes the number.
            return isPlainInteger(raw) ? copy(p, raw) : nullptr;
        case FieldType::Boolean:
            return raw == "0" || raw == "1" ? copy(p, raw) : nullptr;
        case FieldType::Float: {
            // Written as the shortest text that reads back as the same number, as row()
            // writes it, while the decimal separator is "." as for decimals; texts the quick
            // parse does not take whole go row()'s way.
            if (!m_values.keepsServerText(FieldType::Decimal))
                return nullptr;
            double value = 0;
            const auto [end, error] = std::from_chars(raw.begin(), raw.end(), value);
            if (error != std::errc() || end != raw.end())
                return nullptr;
            const QByteArray text
                = QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
            return text.size() <= 32 ? copy(p, text) : nullptr;
        }
        case FieldType::Blob:
        case FieldType::Bytes: {
            if (raw.isEmpty())
                return copy(p, "\"\"");
            static constexpr char digits[] = "0123456789abcdef";
            for (const char c : raw) {
                *p++ = digits[quint8(c) >> 4];
                *p++ = digits[quint8(c) & 0xf];
            }
            return p;
        }
        case FieldType::Decimal:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
        case FieldType::TimeStamp:
            return m_values.keepsServerText(type) ? writeAsciiText(p, raw) : nullptr;
        default:
            return writeAsciiText(p, raw);
        }
    }

    static char *copy(char *p, QByteArrayView bytes)
    {
        std::memcpy(p, bytes.data(), size_t(bytes.size()));
        return p + bytes.size();
    }

    static bool isPlainInteger(QByteArrayView text)
    {
        const QByteArrayView digits = text.startsWith('-') ? text.sliced(1) : text;
        if (digits.isEmpty() || (digits.front() == '0' && digits.size() > 1)
            || (digits.front() == '0' && digits.size() != text.size()))
            return false;
        return std::all_of(
            digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // A text of ASCII characters only, with quoted()'s rules; anything else goes the way of
    // QString, whose idea of blanks covers more than ASCII's.
    static char *writeAsciiText(char *p, QByteArrayView text)
    {
        // By byte: 1 for the characters that need quotes, 2 beyond ASCII.
        static constexpr std::array<quint8, 256> kinds = [] {
            std::array<quint8, 256> table {};
            table[','] = table['"'] = table['\n'] = table['\r'] = 1;
            for (int c = 0x80; c < 0x100; ++c)
                table[c] = 2;
            return table;
        }();
        quint8 kind = 0;
        for (const char c : text)
            kind |= kinds[quint8(c)];
        if (kind & 2)
            return nullptr;
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        if (!(kind & 1) && !text.isEmpty() && !blank(text.front()) && !blank(text.back()))
            return copy(p, text);
        *p++ = '"';
        for (const char c : text) {
            if (c == '"')
                *p++ = '"';
            *p++ = c;
        }
        *p++ = '"';
        return p;
    }

    static QString quoted(const QString &text, bool emptyQuoted)
    {
        bool needs = text.isEmpty() ? emptyQuoted : text.front().isSpace() || text.back().isSpace();
        for (qsizetype i = 0; !needs && i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            needs = c == u',' || c == u'"' || c == u'\n' || c == u'\r';
        }
        if (!needs)
            return text;
        QString escaped = text;
        escaped.replace(u'"', QStringLiteral("\"\""));
        return u'"' + escaped + u'"';
    }

    std::vector<QByteArrayView> m_raw; // the current row's server texts, by field
};

// ---------------------------------------------------------------- fixed-length text

// Every column as wide as its field's width, a header line of the captions. A value that
// is longer is cut at the width; line breaks and tabs become blanks so that each row stays
// one line. Numbers are right-aligned, NULL is blank.
class FixedTextWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

    void start() override
    {
        QString line;
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            line += cell(m_fields.at(i).caption, int(i), false);
        write(trimmedEnd(line) + QStringLiteral("\r\n"));
    }

    void row(const QList<QVariant> &values) override
    {
        QString line;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            line += cell(
                value.isNull() ? QString() : valueText(value, int(i)), int(i), isNumber(int(i)));
        }
        write(trimmedEnd(line) + QStringLiteral("\r\n"));
    }

private:
    QString cell(QString text, int column, bool right) const
    {
        for (QChar &c : text) {
            if (c == u'\r' || c == u'\n' || c == u'\t')
                c = u' ';
        }
        // The width counts characters as a reader sees them: a character beyond the Basic
        // Multilingual Plane is two UTF-16 units here but one column of the file.
        const int width = fixedTextWidth(m_fields.at(column));
        qsizetype units = 0;
        int characters = 0;
        while (units < text.size() && characters < width) {
            const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
                && text.at(units + 1).isLowSurrogate();
            units += pair ? 2 : 1;
            ++characters;
        }
        text.truncate(units);
        const QString padding(width - characters, u' ');
        text = right ? padding + text : text + padding;
        return column + 1 < m_fields.size() ? text + u' ' : text;
    }
    static QString trimmedEnd(QString line)
    {
        while (line.endsWith(u' '))
            line.chop(1);
        return line;
    }
};

// ---------------------------------------------------------------- XML

// Characters an XML document cannot hold: the control characters other than tab, line
// feed and carriage return, lone surrogates and U+FFFE, U+FFFF.
bool xmlCanHold(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// Element content with each CR as a character reference: a parser hands a CR it reads (alone
// or before a LF) back as a LF.
void writeXmlText(QXmlStreamWriter &xml, const QString &text)
{
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', from)) {
        xml.writeCharacters(text.mid(from, at - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = at + 1;
    }
    xml.writeCharacters(text.mid(from));
}

// A value's element content: its text, or for binary values and texts XML cannot hold
// the hex digits of its bytes (UTF-8 for texts) with encoding="hex".
void writeXmlValue(QXmlStreamWriter &xml, const QVariant &value, const QString &text)
{
    if (value.typeId() == QMetaType::QString && !xmlCanHold(text)) {
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("hex"));
        xml.writeCharacters(QString::fromLatin1(text.toUtf8().toHex()));
        return;
    }
    if (value.typeId() == QMetaType::QByteArray)
        xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("hex"));
    writeXmlText(xml, text);
}

// <dataset><row><field name="...">value</field>...</row>...</dataset>; a NULL is a field
// with null="true" and no content.
class SimpleXmlWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

    void begin(QIODevice &device, const QList<ExportField> &fields) override
    {
        m_fields = fields;
        m_xml.setDevice(&device);
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("dataset"));
    }

    void row(const QList<QVariant> &values) override
    {
        m_xml.writeStartElement(QStringLiteral("row"));
        for (qsizetype i = 0; i < values.size(); ++i) {
            m_xml.writeStartElement(QStringLiteral("field"));
            m_xml.writeAttribute(QStringLiteral("name"), m_fields.at(i).caption);
            if (values.at(i).isNull())
                m_xml.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
            else
                writeXmlValue(m_xml, values.at(i), valueText(values.at(i), int(i)));
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        check();
    }

    void end() override
    {
        m_xml.writeEndDocument();
        check();
    }

private:
    void check()
    {
        if (m_xml.hasError())
            throw ExportError(m_xml.device()->errorString());
    }

    QXmlStreamWriter m_xml;
};

// An element name of a column: the caption's letters, digits, "_", "-" and "." kept, any
// other character "_", a leading "_" before a name that cannot start one, and a number after
// a name already taken.
QStringList elementNames(const QList<ExportField> &fields)
{
    QStringList names;
    for (const ExportField &field : fields) {
        QString name;
        for (const QChar c : field.caption)
            name += (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.') ? c : QChar(u'_');
        if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_')
            || name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
            name.prepend(u'_');
        QString unique = name;
        for (int n = 2; names.contains(unique); ++n)
            unique = name + u'_' + QString::number(n);
        names.append(unique);
    }
    return names;
}

QString xsdType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("xs:boolean");
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QStringLiteral("xs:integer");
    case FieldType::Float:
        return QStringLiteral("xs:double");
    case FieldType::Decimal:
        return QStringLiteral("xs:decimal");
    default:
        // Texts, and dates and times too: a server's zero dates and times beyond a day are
        // no XML Schema dates.
        return QStringLiteral("xs:string");
    }
}

// The rows with an element per column named after it, described by a schema written
// beside the file and named in the document: integers, floats, decimals and Booleans
// typed, every other value a string with an optional encoding="hex" (binary values, and
// texts XML cannot hold), NULL as xsi:nil.
class XsdXmlWriter : public TextWriter
{
public:
    XsdXmlWriter(const ExportFormatting &formatting, const QString &schemaPath)
        : TextWriter(formatting)
        , m_schemaPath(schemaPath)
    {
    }

    void begin(QIODevice &device, const QList<ExportField> &fields) override
    {
        m_fields = fields;
        m_names = elementNames(fields);
        m_xml.setDevice(&device);
        m_xml.setAutoFormatting(true);
        m_xml.writeStartDocument();
        m_xml.writeNamespace(xsiNamespace(), QStringLiteral("xsi"));
        m_xml.writeStartElement(QStringLiteral("dataset"));
        const QString schemaName = m_schemaPath.section(u'/', -1);
        m_xml.writeAttribute(
            xsiNamespace(), QStringLiteral("noNamespaceSchemaLocation"), schemaName);
    }

    void row(const QList<QVariant> &values) override
    {
        m_xml.writeStartElement(QStringLiteral("row"));
        for (qsizetype i = 0; i < values.size(); ++i) {
            m_xml.writeStartElement(m_names.at(i));
            const QVariant &value = values.at(i);
            if (value.isNull()) {
                m_xml.writeAttribute(xsiNamespace(), QStringLiteral("nil"), QStringLiteral("true"));
            } else {
                QString text = valueText(value, int(i));
                if (m_fields.at(i).type == FieldType::Boolean)
                    text = (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
                        ? QStringLiteral("false")
                        : QStringLiteral("true");
                writeXmlValue(m_xml, value, text);
            }
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        if (m_xml.hasError())
            throw ExportError(m_xml.device()->errorString());
    }

    void end() override
    {
        m_xml.writeEndDocument();
        if (m_xml.hasError())
            throw ExportError(m_xml.device()->errorString());
        writeSchema();
    }

private:
    static QString xsiNamespace()
    {
        return QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    }

    void writeSchema() const
    {
        QSaveFile file(m_schemaPath);
        if (!file.open(QIODevice::WriteOnly))
            throw ExportError(file.errorString());
        QXmlStreamWriter xsd(&file);
        const QString xs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
        xsd.setAutoFormatting(true);
        xsd.writeStartDocument();
        xsd.writeNamespace(xs, QStringLiteral("xs"));
        xsd.writeStartElement(xs, QStringLiteral("schema"));
        xsd.writeStartElement(xs, QStringLiteral("element"));
        xsd.writeAttribute(QStringLiteral("name"), QStringLiteral("dataset"));
        xsd.writeStartElement(xs, QStringLiteral("complexType"));
        xsd.writeStartElement(xs, QStringLiteral("sequence"));
        xsd.writeStartElement(xs, QStringLiteral("element"));
        xsd.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
        xsd.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        xsd.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        xsd.writeStartElement(xs, QStringLiteral("complexType"));
        xsd.writeStartElement(xs, QStringLiteral("sequence"));
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            const QString type = xsdType(m_fields.at(i).type);
            xsd.writeStartElement(xs, QStringLiteral("element"));
            xsd.writeAttribute(QStringLiteral("name"), m_names.at(i));
            xsd.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
            if (type != u"xs:string")
                xsd.writeAttribute(QStringLiteral("type"), type);
            // The column's own name, which the element's name may have had to change.
            xsd.writeStartElement(xs, QStringLiteral("annotation"));
            xsd.writeTextElement(xs, QStringLiteral("documentation"), m_fields.at(i).name);
            xsd.writeEndElement();
            if (type == u"xs:string") {
                xsd.writeStartElement(xs, QStringLiteral("complexType"));
                xsd.writeStartElement(xs, QStringLiteral("simpleContent"));
                xsd.writeStartElement(xs, QStringLiteral("extension"));
                xsd.writeAttribute(QStringLiteral("base"), type);
                xsd.writeStartElement(xs, QStringLiteral("attribute"));
                xsd.writeAttribute(QStringLiteral("name"), QStringLiteral("encoding"));
                xsd.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:string"));
                xsd.writeEndElement();
                xsd.writeEndElement();
                xsd.writeEndElement();
                xsd.writeEndElement();
            }
            xsd.writeEndElement();
        }
        xsd.writeEndDocument();
        if (xsd.hasError() || !file.commit())
            throw ExportError(file.errorString());
    }

    QString m_schemaPath;
    QStringList m_names;
    QXmlStreamWriter m_xml;
};

// ---------------------------------------------------------------- JSON

QString jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        default:
            // Control characters, and the two line separators that end a line in script.
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// An array with an object per row, the captions as keys: numbers as JSON numbers,
// Booleans as true and false, NULL as null, binary values as strings of hex digits and
// everything else as strings.
class JsonWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

    void start() override
    {
        for (const ExportField &field : m_fields)
            m_keys.append(jsonString(field.caption) + u':');
        write(QStringLiteral("["));
    }

    void row(const QList<QVariant> &values) override
    {
        QString line = m_rows++ == 0 ? QStringLiteral("\n{") : QStringLiteral(",\n{");
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += u',';
            line += m_keys.at(i);
            const QVariant &value = values.at(i);
            if (value.isNull())
                line += QStringLiteral("null");
            else if (value.typeId() == QMetaType::Bool || m_fields.at(i).type == FieldType::Boolean)
                line += value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            else if (isNumber(int(i)) && value.typeId() != QMetaType::QByteArray
                && isJsonNumber(valueText(value, int(i))))
                line += valueText(value, int(i));
            else
                line += jsonString(valueText(value, int(i)));
        }
        write(line + u'}');
    }

    void finish() override { write(QStringLiteral("\n]\n")); }

private:
    // Numbers JSON can carry: no infinities or NaN, a "." for the decimal point.
    static bool isJsonNumber(const QString &text)
    {
        static const QRegularExpression number(
            QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
        return number.match(text).hasMatch();
    }

    QStringList m_keys;
    qint64 m_rows = 0;
};

// ---------------------------------------------------------------- SQL

// An INSERT per row into the target table: names through the identifier quoting, texts
// through the literal helper in the backslash mode of the connection the rows came from,
// binary values as X'hex', numbers bare. For MariaDB/MySQL the file opens with the character
// set it is written in, and NUL, Ctrl-Z, CR and LF inside texts are written as the dump writes
// them (\0, \Z, \r, \n), so that the command-line client takes the file as text and does not
// take a CR before a line end for part of the line end; where backslashes are not escapes, a
// text with NUL, Ctrl-Z or CR is written as the hex of its UTF-8 bytes.
class SqlWriter : public TextWriter
{
public:
    // A statement reads numbers and dates one way only: the export's own formats.
    explicit SqlWriter(const SqlTarget &target)
        : TextWriter(ExportFormatting())
        , m_target(target)
    {
    }

    void start() override
    {
        QStringList names;
        for (const ExportField &field : m_fields)
            names.append(quoteIdentifier(field.name, m_target.engineFamily));
        m_head = QStringLiteral("INSERT INTO ")
            + quoteIdentifier(m_target.table, m_target.engineFamily) + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (");
        if (m_target.engineFamily == u"mysql")
            write(QStringLiteral("SET NAMES utf8mb4;\n"));
    }

    void row(const QList<QVariant> &values) override
    {
        QString line = m_head;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                line += QStringLiteral(", ");
            line += literal(values.at(i), int(i));
        }
        write(line + QStringLiteral(");\n"));
    }

private:
    QString literal(const QVariant &value, int column) const
    {
        if (value.isNull())
            return QStringLiteral("NULL");
        if (value.typeId() == QMetaType::QByteArray)
            return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + u'\'';
        const QString text = valueText(value, column);
        if (value.typeId() == QMetaType::Bool)
            return text;
        static const QRegularExpression notNumber(QStringLiteral("[^-+.0-9eE]"));
        if (isNumber(column) && !text.isEmpty() && text.indexOf(notNumber) < 0)
            return text;
        if (m_target.engineFamily == u"mysql") {
            const bool unreadable
                = text.contains(QChar(u'\0')) || text.contains(QChar(0x1A)) || text.contains(u'\r');
            if (m_target.backslashMode != BackslashMode::Escape) {
                if (unreadable)
                    return QStringLiteral("_utf8mb4 X'")
                        + QString::fromLatin1(text.toUtf8().toHex()) + u'\'';
            } else if (unreadable || text.contains(u'\n')) {
                QString quoted = quoteLiteral(text, m_target.engineFamily, m_target.backslashMode);
                quoted.replace(QChar(u'\0'), QStringLiteral("\\0"));
                quoted.replace(QChar(0x1A), QStringLiteral("\\Z"));
                quoted.replace(u'\r', QStringLiteral("\\r"));
                quoted.replace(u'\n', QStringLiteral("\\n"));
                return quoted;
            }
        }
        return quoteLiteral(text, m_target.engineFamily, m_target.backslashMode);
    }

    SqlTarget m_target;
    QString m_head;
};

// ---------------------------------------------------------------- TeX

QString texEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
        case u'%':
        case u'$':
        case u'#':
        case u'_':
        case u'{':
        case u'}':
            out += u'\\';
            out += c;
            break;
        case u'~':
            out += QStringLiteral("\\textasciitilde{}");
            break;
        case u'^':
            out += QStringLiteral("\\textasciicircum{}");
            break;
        case u'\\':
            out += QStringLiteral("\\textbackslash{}");
            break;
        case u'\r':
        case u'\n':
        case u'\t':
            out += u' ';
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A LaTeX document with the rows in a long table that breaks across pages, the captions
// as its head repeated on every page.
class TexWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

    void start() override
    {
        QString columns;
        QStringList captions;
        for (const ExportField &field : m_fields) {
            columns += isNumericType(field.type) ? u'r' : u'l';
            captions.append(QStringLiteral("\\textbf{") + texEscaped(field.caption) + u'}');
        }
        write(QStringLiteral("\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n"
                             "\\usepackage[T1]{fontenc}\n\\usepackage{longtable}\n"
                             "\\begin{document}\n\\begin{longtable}{")
            + columns + QStringLiteral("}\n") + captions.join(QStringLiteral(" & "))
            + QStringLiteral(" \\\\\n\\hline\n\\endhead\n"));
    }

    void row(const QList<QVariant> &values) override
    {
        QStringList cells;
        for (qsizetype i = 0; i < values.size(); ++i)
            cells.append(
                values.at(i).isNull() ? QString() : texEscaped(valueText(values.at(i), int(i))));
        write(cells.join(QStringLiteral(" & ")) + QStringLiteral(" \\\\\n"));
    }

    void finish() override { write(QStringLiteral("\\end{longtable}\n\\end{document}\n")); }
};

} // namespace

int fixedTextWidth(const ExportField &field)
{
    if (field.width > 0)
        return field.width;
    int width = field.size > 0 ? qMin(field.size, 255) : 20;
    if (isBinaryType(field.type))
        width = field.size > 0 ? qMin(field.size * 2, 255) : 40;
    return qMax(width, int(field.caption.size()));
}

std::unique_ptr<ExportWriter> createExportWriter(ExportFormat format,
    const ExportFormatting &formatting, const SqlTarget &sqlTarget, const QString &schemaPath)
{
    switch (format) {
    case ExportFormat::Csv:
        return std::make_unique<CsvWriter>(formatting);
    case ExportFormat::FixedText:
        return std::make_unique<FixedTextWriter>(formatting);
    case ExportFormat::SimpleXml:
        return std::make_unique<SimpleXmlWriter>(formatting);
    case ExportFormat::XmlWithXsd:
        return std::make_unique<XsdXmlWriter>(formatting, schemaPath);
    case ExportFormat::SimpleJson:
        return std::make_unique<JsonWriter>(formatting);
    case ExportFormat::Sql:
        return std::make_unique<SqlWriter>(sqlTarget);
    case ExportFormat::Tex:
        break;
    }
    return std::make_unique<TexWriter>(formatting);
}
