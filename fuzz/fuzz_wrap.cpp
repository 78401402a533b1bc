// Wrapping long lines (the definition panes' wrapping and the editor's Break long lines) may
// only add line breaks where SQL allows white space: the statements the script splitter cuts
// from the text keep their tokens exactly (see SqlTokens.h).

#include "FuzzInput.h"
#include "SqlTokens.h"

#include "catalogue/DefinitionText.h"
#include "core/EditorTextCommands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString breaks[] { QStringLiteral("\r\n"), QStringLiteral("\n"),
        QStringLiteral("\r") };
    FuzzedDataProvider input(data, size);
    const int maxColumn = input.ConsumeIntegralInRange(1, 80);
    const QString &lineBreak = breaks[input.ConsumeIntegralInRange(0, 2)];
    const QString text = remainingText(input);
    const QList<QStringList> before = sqltokens::statementTokens(text);

    const QString wrapped = wrapDefinitionText(text, maxColumn, lineBreak);
    FUZZ_CHECK(sqltokens::statementTokens(wrapped) == before,
        QStringLiteral("%1\n-- wrapped at %2 as:\n%3").arg(text).arg(maxColumn).arg(wrapped));
    const QString broken = breakLongLines(text);
    FUZZ_CHECK(sqltokens::statementTokens(broken) == before,
        QStringLiteral("%1\n-- broken as:\n%2").arg(text, broken));
    return 0;
}
