// The script splitter must cut the same statements whatever sizes the script's bytes arrive
// in from a file: the text in memory, read in one piece, is the reference. The processor's
// own parse of the same text must not crash either. The backslash mode and the reading of
// double quotes (ANSI_QUOTES) may switch between two statements, as a script's own SET
// sql_mode switches them on the server while it runs.

#include "FuzzInput.h"

#include "platform/db/ScriptProcessor.h"

#include <QBuffer>
#include <QByteArray>

namespace {

QList<ScriptStatement> split(
    ScriptSplitter &splitter, bool paramCheck, bool setTerm, bool switchModes)
{
    splitter.setParamCheck(paramCheck);
    if (setTerm)
        splitter.setDelimiterType(ScriptDelimiterType::SetTerm);
    QList<ScriptStatement> out;
    ScriptStatement statement;
    while (splitter.next(statement)) {
        out.append(statement);
        if (switchModes) {
            splitter.setBackslashEscapes(statement.line % 2 == 0);
            splitter.setAnsiQuotes(statement.line % 3 == 0);
        }
    }
    return out;
}

QString describe(const QList<ScriptStatement> &statements)
{
    QString text;
    for (const ScriptStatement &s : statements)
        text += QStringLiteral("[%1%2%3] %4\n")
                    .arg(s.line)
                    .arg(s.unterminated ? QStringLiteral(" unterminated") : QString())
                    .arg(s.kind == ScriptStatement::Kind::ClientCommand
                            ? QStringLiteral(" %1(%2)").arg(s.command, s.argument)
                            : QStringLiteral(" end %1").arg(int(s.end)))
                    .arg(s.text);
    return text;
}

bool same(const ScriptStatement &a, const ScriptStatement &b)
{
    return a.text == b.text && a.line == b.line && a.unterminated == b.unterminated
        && a.parameters == b.parameters && a.kind == b.kind && a.end == b.end
        && a.command == b.command && a.argument == b.argument
        && a.delimiterMissing == b.delimiterMissing && a.delimiterBackslash == b.delimiterBackslash;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int chunk = input.ConsumeIntegralInRange(1, 64);
    const bool paramCheck = input.ConsumeBool();
    const bool setTerm = input.ConsumeBool();
    const bool switchModes = input.ConsumeBool();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // Valid UTF-8 only: Qt's decoder may replace a broken sequence by a different number of
    // U+FFFD when it arrives split over two reads, which is no concern of the splitter's.
    const QByteArray script = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8();

    ScriptSplitter whole(QString::fromUtf8(script));
    const QList<ScriptStatement> expected = split(whole, paramCheck, setTerm, switchModes);

    QBuffer buffer;
    buffer.setData(script);
    buffer.open(QIODevice::ReadOnly);
    ScriptSplitter streamed(&buffer);
    streamed.setReadChunkSize(chunk);
    const QList<ScriptStatement> got = split(streamed, paramCheck, setTerm, switchModes);

    bool equal = got.size() == expected.size();
    for (qsizetype i = 0; equal && i < got.size(); ++i)
        equal = same(got.at(i), expected.at(i));
    FUZZ_CHECK(equal,
        QStringLiteral("chunks of %1 bytes:\n%2\nin one piece:\n%3")
            .arg(chunk)
            .arg(describe(got), describe(expected)));

    // The processor hands out the same statements from its own copy of the script.
    ScriptProcessor processor;
    processor.setParamCheck(paramCheck);
    if (setTerm)
        processor.setDelimiterType(ScriptDelimiterType::SetTerm);
    processor.setScript(QString::fromUtf8(script));
    processor.parse();
    return 0;
}
