/*
 * Checks each export writer against exact expected text and against the server's own rows. Small
 * in-memory sources (RowsSource) give byte-exact files for CSV, fixed-length text, JSON, SQL and
 * TeX. A fixture table of hard values is created once in initTestCase and read back into m_rows.
 * It is streamed through a cursor into JSON, XML and SQL, and the results are parsed, validated
 * with xmllint or loaded back and compared with m_rows. Tests that need the server begin with
 * REQUIRE_TEST_SERVER, because initTestCase leaves m_connection empty when no server is available;
 * the rest run without one.
 */
#include "platform/FormatSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/ScriptProcessor.h"
#include "platform/export/ExportSources.h"
#include "platform/export/Exporter.h"
#include "support/TestServer.h"
#include "support/HeldSession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Lets ExportFormat travel through QVariant, which QTest::addColumn and QFETCH need for the format
// column of the data-driven tests.
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// A few rows held in memory, for the exact texts of the formats.
class RowsSource : public ExportSource
{
public:
    // Each field's source is set to its position, so value(column) indexes a row by that position
    // even after a caller reorders or disables a copy of the fields. An empty caption falls back
    // to the name, which is what the header lines in the expected texts show.
    RowsSource(QList<ExportField> fields, QList<QList<QVariant>> rows)
        : m_fields(std::move(fields))
        , m_rows(std::move(rows))
    {
        for (int i = 0; i < m_fields.size(); ++i) {
            m_fields[i].source = i;
            if (m_fields[i].caption.isEmpty())
                m_fields[i].caption = m_fields[i].name;
        }
    }
    QList<ExportField> fields() const override { return m_fields; }
    // m_row starts at -1, so the first call moves to row 0. Once past the last row next returns
    // false and leaves m_row there, so value must only be called after next returned true.
    bool next() override { return ++m_row < m_rows.size(); }
    QVariant value(int column) const override { return m_rows.at(m_row).at(column); }

private:
    QList<ExportField> m_fields;
    QList<QList<QVariant>> m_rows;
    // Index of the current row; -1 before the first next.
    qsizetype m_row = -1;
};

// A streamed result with its server texts hidden: every value goes the way of its converted
// value, as from a source that has no texts of its own.
class ValuesOnlySource : public ExportSource
{
public:
    // Wraps another source by reference, so that source must outlive this wrapper. fields, next
    // and value are its only overrides, each forwarding to the wrapped source.
    // csvOfServerTextsEqualsCsvOfValues compares the file exported through this wrapper with the
    // one exported from the wrapped source directly.
    explicit ValuesOnlySource(ExportSource &source)
        : m_source(source)
    {
    }
    QList<ExportField> fields() const override { return m_source.fields(); }
    bool next() override { return m_source.next(); }
    QVariant value(int column) const override { return m_source.value(column); }

private:
    ExportSource &m_source;
};

// Builds a field with only name, type and size set. Size is the column width the fixed-length
// writer uses, as its expected texts show; 0 leaves it unset.
ExportField field(const QString &name, FieldType type, int size = 0)
{
    ExportField f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// Reads a written file as UTF-8. A marker text is returned when the file cannot be opened, so a
// comparison fails with a readable difference rather than an empty one.
QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// The hostile rows: NULLs, quotes, line breaks, 4-byte UTF-8, control characters, binary
// values and the edge values of the types.
const char *const fixtureTable = "export_hostile";

// Recreates the fixture from scratch on every run. Rows 1 and 2 hold the far ends of the numeric,
// date and time ranges, binary bytes and text with quotes, CR/LF, tab and a control character. Row
// 3 is all NULL after the key, and rows 4 and 5 hold TeX and XML special characters, surrounding
// spaces and leap days. A column name with a space and a double quote checks identifier quoting.
void createFixture(Connection &connection)
{
    heldSession(connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_hostile"));
    heldSession(connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE export_hostile (id INT PRIMARY KEY, txt TEXT NULL, num DECIMAL(20,4),"
            " flt DOUBLE, big BIGINT UNSIGNED, sbig BIGINT, d DATE, t TIME, dt DATETIME(6),"
            " bin VARBINARY(32), flag TINYINT(1), `odd \"name` VARCHAR(20))"
            " CHARACTER SET utf8mb4"));
    heldSession(connection)
        .executeDirect(QString::fromUtf8(
            "INSERT INTO export_hostile VALUES"
            " (1, 'plain', 12.34, 0.1, 18446744073709551615, -9223372036854775808, '2013-06-09',"
            "  '14:05:00', '2024-02-29 13:45:00.123456', X'00FF27225C0A0D', 1, 'a,b'),"
            " (2, CONCAT('q\"uote ''apos'' back\\\\slash', CHAR(13), CHAR(10), 'line', CHAR(10),"
            "  'comma, tab', CHAR(9), 'ctl', CHAR(1), 'end'), -0.0001, 1.7976931348623157e308, 0,"
            "  9223372036854775807, '9999-12-31', '-838:59:59', '1000-01-01 00:00:00', X'', 0,"
            "  '\xF0\x9F\x98\x80\xF0\x9D\x84\x9E'),"
            " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            " (4, '& % $ # _ { } ~ ^ \\\\ <tag> ]]>', 0, -2.5e-300, 1, -1, '2000-01-01', "
            "'00:00:00',"
            "  '2000-01-01 00:00:00', X'41', 1, ''),"
            " (5, '  spaced  ', 99999999999999.9999, 3, 2, 2, '2000-02-29', '23:59:59',"
            "  '2038-01-19 03:14:08', NULL, NULL, ' ')"));
}

// The rows as the server gives them, in the order of id.
ResultSet fixtureRows(Connection &connection, const QString &table)
{
    // Reads a whole table in id order into memory. This is the reference the exported files are
    // compared against, and the loaded copy is read the same way, so both sides come out in the
    // same order.
    return heldSession(connection)
        .query(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table)
            + QStringLiteral(" ORDER BY id"));
}

qint64 exportTable(Connection &connection, Exporter &exporter)
{
    // Streams the fixture through a cursor in id order, so row r of the file matches row r of
    // m_rows; the count run returns is handed back for the callers to check.
    auto cursor = heldSession(connection)
                      .openCursor(QStringLiteral("SELECT * FROM export_hostile ORDER BY id"));
    CursorExportSource source(*cursor);
    return exporter.run(source);
}

// The text a value is expected to have in the text formats.
QString expectedText(const QVariant &value, FieldType type)
{
    // Formats with a default-constructed ExportFormatting. The server tests leave
    // exporter.formatting untouched, so text-valued fields are compared against what this
    // formatter gives for the column type.
    return ValueFormatter(ExportFormatting()).text(value, type);
}

} // namespace

class TestExportWriters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void formatsWriteTheirExactText_data();
    void formatsWriteTheirExactText();
    void fixedFormatsWhateverTheRegionalSettings();
    void uncheckedAndMovedFieldsShapeTheFile();
    void safeFileNameKeepsTheFileInItsFolder_data();
    void safeFileNameKeepsTheFileInItsFolder();
    void unwritableFileFailsAndKeepsTheOldOne();

    void jsonParsesBackToTheServersValues();
    void xmlParsesBackToTheServersValues_data();
    void xmlParsesBackToTheServersValues();
    void xmlKeepsCarriageReturns_data() { xmlParsesBackToTheServersValues_data(); }
    void xmlKeepsCarriageReturns();
    void xsdValidatesTheXml();
    void sqlExportLoadsBackToIdenticalRows_data();
    void sqlExportLoadsBackToIdenticalRows();
    void sqlExportLoadsThroughTheCommandLineClient_data();
    void sqlExportLoadsThroughTheCommandLineClient();
    void fixedTextCountsCharactersNotUnits();
    void csvOfServerTextsEqualsCsvOfValues_data();
    void csvOfServerTextsEqualsCsvOfValues();

private:
    // Every file a test writes goes into this directory, which is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Null when no test server is available; each server test checks that before using it.
    std::unique_ptr<Connection> m_connection;
    // The fixture rows as the server returned them, loaded once and shared by all the comparison
    // tests.
    ResultSet m_rows;
};

// The temporary directory is checked before the server, so tests that need no server still fail if
// it could not be made. With no server the function returns early, leaving m_connection null and
// m_rows empty.
void TestExportWriters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!TestServer::available())
        return;
    m_connection = TestServer::connect();
    createFixture(*m_connection);
    m_rows = fixtureRows(*m_connection, QString::fromLatin1(fixtureTable));
    // The INSERT writes five rows; any other count means the fixture did not load as written, and
    // every later comparison would be off.
    QCOMPARE(m_rows.rows.size(), 5);
}

void TestExportWriters::cleanupTestCase()
{
    // Drops the fixture and the copy table of sqlExportLoadsBackToIdenticalRows, which that test
    // does not drop itself; the other tables go with each test's own scope guard.
    if (m_connection) {
        heldSession(*m_connection)
            .executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_hostile"));
        // The name is written already quoted, with its backtick doubled, matching what
        // quoteIdentifier gives for the copy's name in that test.
        heldSession(*m_connection)
            .executeDirect(QStringLiteral("DROP TABLE IF EXISTS `export copy``s`"));
    }
}

// Three rows cover a field name with a comma, text with quotes and CR/LF, an empty string next to
// NULLs, a leading space, a negative fraction and a two-byte binary value. Each format's row holds
// the whole file. Row 2 shows that NULL and empty text stay apart in CSV, JSON and SQL but not in
// fixed-length text or TeX.
void TestExportWriters::formatsWriteTheirExactText_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QString>("expected");

    // Fields holding the separator, quotes or line breaks are quoted, with inner quotes doubled.
    // Empty text becomes "" while NULL stays empty, bytes are written as lowercase hex, and every
    // line ends with CRLF, the header included.
    QTest::newRow("csv") << ExportFormat::Csv
                         << QStringLiteral("id,\"na,me\",amount,raw\r\n"
                                           "1,\"say \"\"hi\"\"\r\nbye\",1.5,00ff\r\n"
                                           "2,\"\",,\r\n"
                                           "3,\" pad\",-0.25,\r\n");
    // Each column is as wide as its field size, and one space separates columns. Numbers are
    // right-aligned and text is left-aligned and cut, so the 13-character first text keeps its
    // first 8. Trailing blanks of a line are dropped, leaving row 2 as " 2". The header names and
    // the hex are wider than their sizes and are written whole.
    QTest::newRow("fixed-length text") << ExportFormat::FixedText
                                       << QStringLiteral("id na,me    amount raw\r\n"
                                                         " 1 say \"hi\"    1.5 00ff\r\n"
                                                         " 2\r\n"
                                                         " 3  pad      -0.25\r\n");
    // One object per line inside the array, with keys in field order. Numbers are unquoted, bytes
    // are a hex string, NULL is null, and quotes and CR/LF are escaped.
    QTest::newRow("json") << ExportFormat::SimpleJson
                          << QStringLiteral(
                                 "[\n{\"id\":1,\"na,me\":\"say \\\"hi\\\"\\r\\nbye\","
                                 "\"amount\":1.5,\"raw\":\"00ff\"},\n"
                                 "{\"id\":2,\"na,me\":\"\",\"amount\":null,\"raw\":null},\n"
                                 "{\"id\":3,\"na,me\":\" pad\",\"amount\":-0.25,"
                                 "\"raw\":null}\n]\n");
    // One INSERT per row, with the column list repeated. The backtick in the target table name is
    // doubled. With sqlTarget.backslashMode left as constructed, CR/LF are written as backslash
    // escapes, and bytes are written as a hex literal.
    QTest::newRow("sql") << ExportFormat::Sql
                         << QStringLiteral(
                                "SET NAMES utf8mb4;\n"
                                "INSERT INTO `we``ird` (`id`, `na,me`, `amount`, `raw`) VALUES "
                                "(1, 'say \"hi\"\\r\\nbye', 1.5, X'00ff');\n"
                                "INSERT INTO `we``ird` (`id`, `na,me`, `amount`, `raw`) VALUES "
                                "(2, '', NULL, NULL);\n"
                                "INSERT INTO `we``ird` (`id`, `na,me`, `amount`, `raw`) VALUES "
                                "(3, ' pad', -0.25, NULL);\n");
    // Numeric columns get r and the others l in the longtable spec. CR and LF in text each become
    // a space, NULL and empty text both leave the cell blank, and the double quotes pass
    // unchanged.
    QTest::newRow("tex") << ExportFormat::Tex
                         << QStringLiteral(
                                "\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n"
                                "\\usepackage[T1]{fontenc}\n\\usepackage{longtable}\n"
                                "\\begin{document}\n\\begin{longtable}{rlrl}\n"
                                "\\textbf{id} & \\textbf{na,me} & \\textbf{amount} & "
                                "\\textbf{raw} \\\\\n\\hline\n\\endhead\n"
                                "1 & say \"hi\"  bye & 1.5 & 00ff \\\\\n"
                                "2 &  &  &  \\\\\n"
                                "3 &  pad & -0.25 &  \\\\\n"
                                "\\end{longtable}\n\\end{document}\n");
}

// The same four fields and three rows serve every format. Each row writes one file name that is
// overwritten per data row, and run must report 3 rows.
void TestExportWriters::formatsWriteTheirExactText()
{
    QFETCH(ExportFormat, format);
    QFETCH(QString, expected);
    RowsSource source({ field(QStringLiteral("id"), FieldType::Integer, 2),
                          field(QStringLiteral("na,me"), FieldType::String, 8),
                          field(QStringLiteral("amount"), FieldType::Float, 6),
                          field(QStringLiteral("raw"), FieldType::Bytes, 2) },
        { { 1, QStringLiteral("say \"hi\"\r\nbye"), 1.5, QByteArray("\x00\xff", 2) },
            { 2, QStringLiteral(""), QVariant(), QVariant() },
            { 3, QStringLiteral(" pad"), -0.25, QVariant() } });
    Exporter exporter;
    exporter.format = format;
    exporter.fileName = m_dir.filePath(QStringLiteral("exact"));
    exporter.sqlTarget.table = QStringLiteral("we`ird");
    QCOMPARE(exporter.run(source), qint64(3));
    QCOMPARE(fileText(exporter.fileName), expected);
}

// Sets the global regional settings to a decimal comma, a point for thousands and a day-first
// date, then exports with format left as constructed, which the expected text shows to be CSV. The
// expected text keeps the point and the ISO date and time, so the writer must not use these
// settings.
void TestExportWriters::fixedFormatsWhateverTheRegionalSettings()
{
    FormatSettings saved = formatSettings();
    formatSettings().setDecimalSeparator(u',');
    formatSettings().setThousandSeparator(u'.');
    formatSettings().setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    formatSettings().setDateSeparator(u'/');
    RowsSource source(
        { field(QStringLiteral("f"), FieldType::Float), field(QStringLiteral("d"), FieldType::Date),
            field(QStringLiteral("t"), FieldType::Time) },
        { { 1234567.5, QDate(2013, 6, 9), QTime(14, 5) } });
    Exporter exporter;
    exporter.fileName = m_dir.filePath(QStringLiteral("formats.csv"));
    exporter.run(source);
    const QString written = fileText(exporter.fileName);
    // Copied before restoring, to check afterwards that the export left the changed settings as
    // they were.
    const FormatSettings after = formatSettings();
    // Restored before any QCOMPARE, because a failed comparison returns from the test and would
    // leave the changed settings for the tests that follow.
    formatSettings() = saved;
    QCOMPARE(written, QStringLiteral("f,d,t\r\n1234567.5,2013-06-09,14:05:00\r\n"));
    QCOMPARE(after.decimalSeparator(), QChar(u','));
    QCOMPARE(after.shortDateFormat(), QStringLiteral("dd/mm/yyyy"));
}

void TestExportWriters::uncheckedAndMovedFieldsShapeTheFile()
{
    RowsSource source({ field(QStringLiteral("a"), FieldType::Integer),
                          field(QStringLiteral("b"), FieldType::Integer),
                          field(QStringLiteral("c"), FieldType::Integer) },
        { { 1, 2, 3 } });
    Exporter exporter;
    exporter.fileName = m_dir.filePath(QStringLiteral("shaped.csv"));
    // The exporter's field list is a copy of the source's, each field carrying the source index
    // RowsSource set. Disabling b and swapping a with c gives c, b, a with b left out, so the file
    // holds c then a. Values follow each field's source index, giving 3 then 1.
    exporter.fields = source.fields();
    exporter.fields[1].enabled = false;
    exporter.fields.swapItemsAt(0, 2);
    exporter.run(source);
    QCOMPARE(fileText(exporter.fileName), QStringLiteral("c,a\r\n3,1\r\n"));
}

// Path separators and control characters become '_', and so does a leading dot. Tracing
// ../../etc/passwd: the slashes give .._.._etc_passwd, then the first dot is replaced, giving
// _._.._etc_passwd. In every row the result has no separator and does not start with a dot.
void TestExportWriters::safeFileNameKeepsTheFileInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "clientes"
                           << "clientes";
    QTest::newRow("slash") << "../../etc/passwd"
                           << "_._.._etc_passwd";
    QTest::newRow("backslash") << "a\\b"
                               << "a_b";
    QTest::newRow("dot") << ".."
                         << "_.";
    QTest::newRow("control") << "a\nb"
                             << "a_b";
}

void TestExportWriters::safeFileNameKeepsTheFileInItsFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Exporter::safeFileName(name), expected);
}

void TestExportWriters::unwritableFileFailsAndKeepsTheOldOne()
{
    // The file exists with known content before the failing export.
    const QString path = m_dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A source that fails halfway: the old file stays whole.
    class FailingSource : public RowsSource
    {
    public:
        using RowsSource::RowsSource;
        // The first call reads row 1 as usual; the second throws partway through the export.
        bool next() override
        {
            if (++m_calls > 1)
                throw ExportError(QStringLiteral("read failed"));
            return RowsSource::next();
        }
        int m_calls = 0;
    };
    FailingSource failing({ field(QStringLiteral("a"), FieldType::Integer) }, { { 1 }, { 2 } });
    Exporter exporter;
    exporter.fileName = path;
    // run lets the ExportError through, and the file at the path still holds its old bytes, so the
    // partial output did not replace it.
    QVERIFY_THROWS_EXCEPTION(ExportError, exporter.run(failing));
    QCOMPARE(fileText(path), QStringLiteral("old"));

    RowsSource rows({ field(QStringLiteral("a"), FieldType::Integer) }, { { 1 } });
    // A path whose folder does not exist must also end in ExportError.
    exporter.fileName = m_dir.filePath(QStringLiteral("no/such/folder/x.csv"));
    QVERIFY_THROWS_EXCEPTION(ExportError, exporter.run(rows));
}

// Each JSON value is checked by the kind the writer chose. NULLs must be null, and strings must
// equal the formatter's text for the column type. Booleans must match the value's truth, and
// anything else must be a number equal to the server value as a double.
void TestExportWriters::jsonParsesBackToTheServersValues()
{
    REQUIRE_TEST_SERVER();
    Exporter exporter;
    exporter.format = ExportFormat::SimpleJson;
    exporter.fileName = m_dir.filePath(QStringLiteral("rows.json"));
    QCOMPARE(exportTable(*m_connection, exporter), qint64(5));
    QFile file(exporter.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray rows = document.array();
    QCOMPARE(rows.size(), m_rows.rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject object = rows.at(r).toObject();
        for (int c = 0; c < m_rows.columns.size(); ++c) {
            const ColumnInfo &column = m_rows.columns.at(c);
            const QVariant &value = m_rows.rows.at(r).at(c);
            // Looked up by column name, the key the JSON object uses; the column name with a
            // double quote checks that key's escaping.
            const QJsonValue json = object.value(column.name);
            // Row and column, shown by QVERIFY2 when a check fails.
            const QByteArray where = QStringLiteral("row %1 %2").arg(r).arg(column.name).toUtf8();
            if (value.isNull()) {
                QVERIFY2(json.isNull(), where);
            } else if (json.isString()) {
                // Whatever values the writer puts out as strings must carry exactly the
                // formatter's text for the column type.
                QCOMPARE(json.toString(), expectedText(value, column.type));
            } else if (json.isBool()) {
                QCOMPARE(json.toBool(), value.toBool());
            } else {
                QVERIFY2(json.isDouble(), where);
                // Compared as doubles, so any value written as a number must survive a double
                // round trip unchanged.
                QCOMPARE(json.toDouble(), value.toDouble());
            }
        }
    }
}

// The two formats differ in how NULL is marked and in the name attribute, which the test handles
// per format.
void TestExportWriters::xmlParsesBackToTheServersValues_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::newRow("simple xml") << ExportFormat::SimpleXml;
    QTest::newRow("xml with xsd") << ExportFormat::XmlWithXsd;
}

void TestExportWriters::xmlParsesBackToTheServersValues()
{
    REQUIRE_TEST_SERVER();
    QFETCH(ExportFormat, format);
    Exporter exporter;
    exporter.format = format;
    exporter.fileName = m_dir.filePath(QStringLiteral("rows.xml"));
    QCOMPARE(exportTable(*m_connection, exporter), qint64(5));
    QFile file(exporter.fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads the file as a stream of start elements. dataset and row are structure, and every other
    // element is the next column of the current row, so element order must match the SELECT's
    // column order.
    QXmlStreamReader xml(&file);
    // Starts at -1 so the first row element makes it 0.
    int row = -1;
    int column = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"dataset")
            continue;
        if (xml.name() == u"row") {
            ++row;
            column = 0;
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        // NULL is marked by null="true" in the simple format or by xsi:nil in the schema format;
        // either one counts.
        const bool isNull = attributes.value(QStringLiteral("null")) == u"true"
            || attributes.value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                   QStringLiteral("nil"))
                == u"true";
        // Hex-encoded elements holding a string value are decoded back to UTF-8 text before
        // comparing; other hex-encoded values are compared as they stand.
        const bool hex = attributes.value(QStringLiteral("encoding")) == u"hex";
        // readElementText reads up to the element's end, so the next readNext moves on to the
        // following column.
        QString text = xml.readElementText();
        // Guards the at() calls below against a column element outside any row or an extra row.
        QVERIFY2(row >= 0 && row < m_rows.rows.size(), qPrintable(text));
        const QVariant &value = m_rows.rows.at(row).at(column);
        const ColumnInfo &info = m_rows.columns.at(column);
        if (format == ExportFormat::SimpleXml)
            QCOMPARE(attributes.value(QStringLiteral("name")).toString(), info.name);
        QCOMPARE(isNull, value.isNull());
        if (!value.isNull()) {
            if (hex && value.typeId() == QMetaType::QString)
                text = QString::fromUtf8(QByteArray::fromHex(text.toLatin1()));
            QString expected = expectedText(value, info.type);
            // The schema format writes booleans as true or false, so that text replaces the
            // formatter's for Boolean columns.
            if (format == ExportFormat::XmlWithXsd && info.type == FieldType::Boolean)
                expected = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            QCOMPARE(text, expected);
        }
        ++column;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Index of the last row element: five rows give 4.
    QCOMPARE(row, 4);
}

// A parser that follows the XML rules turns a CR it reads into a LF; a text's CR reaches it
// as a character reference and comes back as a CR.
void TestExportWriters::xmlKeepsCarriageReturns()
{
    REQUIRE_TEST_SERVER();
    QFETCH(ExportFormat, format);
    const auto cleanUp = qScopeGuard([this] {
        heldSession(*m_connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_cr"));
    });
    // Dropped first in case an earlier run left the table; the guard above drops it again even
    // when a check returns early.
    heldSession(*m_connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_cr"));
    heldSession(*m_connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE export_cr (id INT PRIMARY KEY, txt TEXT) CHARACTER SET utf8mb4"));
    // One text holding CR LF, a lone CR and a trailing LF, so the check tells CR from LF in each
    // position.
    heldSession(*m_connection)
        .executeDirect(QStringLiteral(
            "INSERT INTO export_cr VALUES (1, CONCAT('cr', CHAR(13), CHAR(10), 'lf ', CHAR(13), "
            "'alone', CHAR(10)))"));
    Exporter exporter;
    exporter.format = format;
    exporter.fileName = m_dir.filePath(QStringLiteral("cr.xml"));
    auto cursor = heldSession(*m_connection).openCursor(QStringLiteral("SELECT * FROM export_cr"));
    CursorExportSource source(*cursor);
    QCOMPARE(exporter.run(source), qint64(1));
    // Releases the cursor before xmllint runs; the source above refers to it and is not used
    // again.
    cursor.reset();
    QProcess xmllint;
    // Prints the string value of the first row's second child, the txt column, since id comes
    // first.
    xmllint.start(QStringLiteral("xmllint"),
        { QStringLiteral("--xpath"), QStringLiteral("string(//row/*[2])"), exporter.fileName });
    // Waits up to 60 s. waitForFinished also returns false when the process could not start, which
    // covers xmllint not being installed.
    QVERIFY2(xmllint.waitForFinished(60000), "xmllint (libxml2-utils) must be installed");
    QVERIFY2(xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0,
        xmllint.readAllStandardError().constData());
    // xmllint ends what it prints with a line break of its own.
    QCOMPARE(xmllint.readAllStandardOutput(), QByteArray("cr\r\nlf \ralone\n\n"));
}

// Exports the fixture with an XSD and validates the XML against it with xmllint. The schema is
// expected beside the XML with the same base name, and a nonzero exit shows xmllint's messages.
void TestExportWriters::xsdValidatesTheXml()
{
    REQUIRE_TEST_SERVER();
    Exporter exporter;
    exporter.format = ExportFormat::XmlWithXsd;
    exporter.fileName = m_dir.filePath(QStringLiteral("typed.xml"));
    exportTable(*m_connection, exporter);
    const QString schema = m_dir.filePath(QStringLiteral("typed.xsd"));
    QVERIFY(QFile::exists(schema));
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
        { QStringLiteral("--noout"), QStringLiteral("--schema"), schema, exporter.fileName });
    QVERIFY2(xmllint.waitForFinished(60000), "xmllint (libxml2-utils) must be installed");
    QVERIFY2(xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0,
        xmllint.readAllStandardError().constData());
}

// Two runs: the server's default mode, where backslash escapes in strings, and
// NO_BACKSLASH_ESCAPES, where it is an ordinary character.
void TestExportWriters::sqlExportLoadsBackToIdenticalRows_data()
{
    QTest::addColumn<QString>("sqlMode");
    QTest::newRow("backslash escapes") << QString();
    QTest::newRow("no backslash escapes") << QStringLiteral("NO_BACKSLASH_ESCAPES");
}

void TestExportWriters::sqlExportLoadsBackToIdenticalRows()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, sqlMode);
    // The data row's mode goes to SessionSqlMode, held in a local for the rest of the test.
    const SessionSqlMode mode(*m_connection, sqlMode);
    // A name with a space and a backtick checks the quoting of the target table in every INSERT.
    const QString copy = QStringLiteral("export copy`s");
    heldSession(*m_connection)
        .executeDirect(QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(copy));
    // LIKE copies the fixture's column definitions, so the loaded rows must come back with the
    // same types and values.
    heldSession(*m_connection)
        .executeDirect(QStringLiteral("CREATE TABLE ") + quoteIdentifier(copy)
            + QStringLiteral(" LIKE export_hostile"));
    Exporter exporter;
    exporter.format = ExportFormat::Sql;
    exporter.fileName = m_dir.filePath(QStringLiteral("rows.sql"));
    exporter.sqlTarget.table = copy;
    // Taken from the connection after the mode was set, so the file escapes strings the way this
    // session will read them.
    exporter.sqlTarget.backslashMode = m_connection->backslashMode();
    exportTable(*m_connection, exporter);

    ScriptProcessor script(m_connection.get());
    script.setScriptFile(exporter.fileName);
    // Runs the script on the same connection; the count is of executed statements.
    QCOMPARE(script.execute(heldSession(*script.connection()).session()),
        qsizetype(6)); // SET NAMES and the five rows
    const ResultSet copied = fixtureRows(*m_connection, copy);
    // Whole rows are compared, NULLs and binary values included.
    QCOMPARE(copied.rows, m_rows.rows);
}

void TestExportWriters::sqlExportLoadsThroughTheCommandLineClient_data()
{
    QTest::addColumn<QString>("sqlMode");
    QTest::newRow("backslash escapes") << QString();
    QTest::newRow("no backslash escapes") << QStringLiteral("NO_BACKSLASH_ESCAPES");
}

// NUL, Ctrl-Z, CR and LF inside a text, 4-byte characters and binary bytes: the client loads
// the file as it stands and the copy holds the same bytes.
void TestExportWriters::sqlExportLoadsThroughTheCommandLineClient()
{
    REQUIRE_TEST_SERVER();
    QFETCH(QString, sqlMode);
    const SessionSqlMode mode(*m_connection, sqlMode);
    // The guard drops both tables even when a check returns early; the same DROP runs first in
    // case an earlier run left them.
    const auto cleanUp = qScopeGuard([this] {
        heldSession(*m_connection)
            .executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_ctl, export_ctl_copy"));
    });
    heldSession(*m_connection)
        .executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_ctl, export_ctl_copy"));
    heldSession(*m_connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE export_ctl (id INT PRIMARY KEY, txt TEXT, bin VARBINARY(16))"
            " CHARACTER SET utf8mb4"));
    heldSession(*m_connection)
        .executeDirect(QStringLiteral("CREATE TABLE export_ctl_copy LIKE export_ctl"));
    // Row 1 mixes NUL, Ctrl-Z, a 4-byte character, quotes and a backslash in both text and binary.
    // Row 2 is a lone NUL, row 3 a NULL binary, and rows 4 and 5 hold line breaks in several
    // combinations.
    heldSession(*m_connection)
        .executeDirect(QString::fromUtf8(
            "INSERT INTO export_ctl VALUES"
            " (1, CONCAT('a', CHAR(0), 'b', CHAR(26), 'c \xF0\x9F\x98\x80 ''q'' back', CHAR(92),"
            "  'slash'), X'001A5C27'),"
            " (2, CHAR(0), X'00'),"
            " (3, 'plain', NULL),"
            " (4, CONCAT('cr', CHAR(13), CHAR(10), 'lf', CHAR(10), 'alone', CHAR(13), 'x',"
            "  CHAR(13)), NULL),"
            " (5, CONCAT('line', CHAR(10), 'feed'), NULL)"));

    Exporter exporter;
    exporter.format = ExportFormat::Sql;
    exporter.fileName = m_dir.filePath(QStringLiteral("ctl.sql"));
    exporter.sqlTarget.table = QStringLiteral("export_ctl_copy");
    exporter.sqlTarget.backslashMode = m_connection->backslashMode();
    auto cursor = heldSession(*m_connection)
                      .openCursor(QStringLiteral("SELECT * FROM export_ctl ORDER BY id"));
    CursorExportSource source(*cursor);
    QCOMPARE(exporter.run(source), qint64(5));
    // Releases the cursor once the export is done, before the client loads the file.
    cursor.reset();
    // The file first sets the character set, so the client reads the 4-byte characters as utf8mb4.
    QVERIFY(fileText(exporter.fileName).startsWith(u"SET NAMES utf8mb4;\n"));

    // The client gets the same sql_mode through --init-command, so it reads backslashes as the
    // exporter wrote them. With an empty mode no option is passed.
    const QStringList options = sqlMode.isEmpty()
        ? QStringList()
        : QStringList { QStringLiteral("--init-command=SET sql_mode = '") + sqlMode + u'\'' };
    // An empty result counts as success; anything else is shown as the failure message.
    const QString loaded
        = TestServer::loadWithClient(TestServer::database(), exporter.fileName, options);
    QVERIFY2(loaded.isEmpty(), qPrintable(loaded));
    // Compares through HEX, so NUL and other bytes cannot be lost or changed by text conversion on
    // the way back.
    const auto bytes = [this](const QString &table) {
        return heldSession(*m_connection)
            .query(QStringLiteral("SELECT id, HEX(txt), HEX(bin) FROM ") + table
                + QStringLiteral(" ORDER BY id"))
            .rows;
    };
    QCOMPARE(bytes(QStringLiteral("export_ctl_copy")), bytes(QStringLiteral("export_ctl")));
}

// A column of the fixed-length text is as many characters wide as the field, whatever the
// characters take in UTF-16: the columns after a 4-byte character stay in place.
void TestExportWriters::fixedTextCountsCharactersNotUnits()
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    RowsSource source({ field(QStringLiteral("name"), FieldType::String, 4),
                          field(QStringLiteral("n"), FieldType::Integer, 3) },
        { { smile + u'a', 1 }, { smile + smile + smile + smile + smile, 22 },
            { QStringLiteral("abcd"), 333 } });
    // The field sizes are 4 and 3. In row 1, one 4-byte character and 'a' count as two characters,
    // so two blanks pad them to 4, then a space and "  1" follow. In row 2, five such characters
    // are cut to four, though they take eight UTF-16 units. The header's n is left-aligned and its
    // trailing blanks are dropped.
    Exporter exporter;
    exporter.format = ExportFormat::FixedText;
    exporter.fileName = m_dir.filePath(QStringLiteral("fixed"));
    QCOMPARE(exporter.run(source), qint64(3));
    QCOMPARE(fileText(exporter.fileName),
        QStringLiteral("name n\r\n") + smile + QStringLiteral("a     1\r\n") + smile + smile + smile
            + smile + QStringLiteral("  22\r\nabcd 333\r\n"));
}

// Three settings: defaults, a decimal comma, and day-first dates with a minutes-only time format.
// The date and time formats are applied only when given.
void TestExportWriters::csvOfServerTextsEqualsCsvOfValues_data()
{
    QTest::addColumn<QString>("decimalSeparator");
    QTest::addColumn<QString>("dateFormat");
    QTest::addColumn<QString>("timeFormat");
    QTest::newRow("default formats") << QStringLiteral(".") << QString() << QString();
    QTest::newRow("decimal comma") << QStringLiteral(",") << QString() << QString();
    QTest::newRow("regional dates")
        << QStringLiteral(".") << QStringLiteral("dd/mm/yyyy") << QStringLiteral("hh:nn");
}

// The CSV writer takes the server's own texts where they are what it would write anyway: the
// file is the same, byte for byte, as when every value is converted first, for the values
// where the two could part (zero-filled and unsigned numbers, BIT bytes that look like
// digits, Boolean columns holding other numbers, floats, zero dates, negative times, blanks
// beyond ASCII, texts that need quotes).
void TestExportWriters::csvOfServerTextsEqualsCsvOfValues()
{
    QFETCH(QString, decimalSeparator);
    QFETCH(QString, dateFormat);
    QFETCH(QString, timeFormat);
    REQUIRE_TEST_SERVER();
    // The guard drops the table even when a check returns early; the DROP below clears one an
    // earlier run may have left.
    const auto cleanUp = qScopeGuard([this] {
        heldSession(*m_connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_raw"));
    });
    heldSession(*m_connection).executeDirect(QStringLiteral("DROP TABLE IF EXISTS export_raw"));
    heldSession(*m_connection)
        .executeDirect(QStringLiteral(
            "CREATE TABLE export_raw (id INT PRIMARY KEY, z INT(5) ZEROFILL, u BIGINT UNSIGNED,"
            " s SMALLINT, b TINYINT(1), bits BIT(8), f FLOAT, d DOUBLE, n DECIMAL(12,3), dt DATE,"
            " tm TIME(3), dtt DATETIME(6), y YEAR, txt VARCHAR(40), e ENUM('a','b c'),"
            " blb VARBINARY(8)) CHARACTER SET utf8mb4"));
    // The values are ones where a server's text and the converted value's text could part:
    // zero-fill, the unsigned maximum, a BIT holding digit-like bytes, Boolean columns holding 5
    // and -1, and floats near their limits. Zero dates, negative and fractional times, YEAR, text
    // with quotes and escapes, a non-ASCII blank, and empty and hex binaries are also covered.
    heldSession(*m_connection)
        .executeDirect(QString::fromUtf8(
            "INSERT INTO export_raw VALUES"
            " (1, 7, 18446744073709551615, -5, 5, b'00110001', 1.5, 1e20, -0.5, '2024-02-29',"
            "  '-838:59:59.000', '2024-02-29 13:45:00.123456', 2024, '  spaced  ', 'b c', X''),"
            " (2, 0, 0, 0, 0, b'0', -3.25, 2.2250738585072014e-308, 0, '0000-00-00', '00:00:00',"
            "  '0000-00-00 00:00:00', 1999, 'a,\"b\"\\nc\\r', 'a', X'00ff'),"
            " (3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
            "  'caf\xC3\xA9\xC2\xA0', NULL, NULL),"
            " (4, 12345, 42, 32767, 1, b'11111111', 3.4e38, 0.1, 1234567.891, '1999-12-31',"
            "  '123:04:05.5', '1999-12-31 23:59:59', 2000, '', 'a', X'41'),"
            " (5, 1, 1, -32768, -1, b'1', 1e-7, -1.7976931348623157e308, -0.001, '2000-01-01',"
            "  '-00:00:01', '2000-01-01 00:00:00.5', 1901, '\\ttab\\t', 'b c', X'22')"));

    Exporter exporter;
    // Only the first character of the data string is used.
    exporter.formatting.decimalSeparator = decimalSeparator.at(0);
    if (!dateFormat.isEmpty()) {
        exporter.formatting.dateFormat = dateFormat;
        exporter.formatting.timeFormat = timeFormat;
    }
    const QString select = QStringLiteral("SELECT * FROM export_raw ORDER BY id");
    // Each call opens a new cursor, so both exports read the full result from its start. The file
    // names differ so that the first file is not overwritten by the second.
    const auto exportOnce = [&](bool serverTexts) {
        exporter.fileName = m_dir.filePath(
            serverTexts ? QStringLiteral("texts.csv") : QStringLiteral("values.csv"));
        auto cursor = heldSession(*m_connection).openCursor(select);
        CursorExportSource source(*cursor);
        ValuesOnlySource valuesOnly(source);
        // The cast gives both branches of the conditional the same type, ExportSource &.
        exporter.run(serverTexts ? static_cast<ExportSource &>(source) : valuesOnly);
        QFile file(exporter.fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray fromValues = exportOnce(false);
    // At least a header and five row lines, so the comparison below cannot pass on two empty or
    // failed exports.
    QVERIFY(fromValues.count('\n') >= 6);
    QCOMPARE(exportOnce(true), fromValues);
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "tst_export_writers.moc"
