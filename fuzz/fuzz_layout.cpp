// Laying out a view's definition may only add or move white space outside literals, quoted
// names and comments: the statements of the text keep their tokens (see SqlTokens.h). The
// layout writes the keywords it puts on lines of their own in lower case, so words compare
// without regard to case; quoted tokens and comments compare exactly.

#include "FuzzInput.h"
#include "SqlTokens.h"

#include "catalogue/DefinitionText.h"

namespace {

QList<QStringList> meaning(const QString &text)
{
    QList<QStringList> statements = sqltokens::statementTokens(text);
    for (QStringList &tokens : statements) {
        for (QString &token : tokens) {
            if (!token.isEmpty() && (token.front().isLetter() || token.front() == u'_'))
                token = token.toLower();
        }
    }
    return statements;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzzText(data, size);
    const QList<QStringList> before = meaning(text);
    const QString laidOut = layoutViewDefinition(text);
    FUZZ_CHECK(
        meaning(laidOut) == before, QStringLiteral("%1\n-- laid out as:\n%2").arg(text, laidOut));
    const QString wrapped = wrapViewDefinition(text);
    FUZZ_CHECK(
        meaning(wrapped) == before, QStringLiteral("%1\n-- wrapped as:\n%2").arg(text, wrapped));
    return 0;
}
