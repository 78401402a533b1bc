// The CREATE TABLE reader takes whatever text the definition pane holds (the server's, or one
// the user edited): it must not crash, and its two ways of finding DEFAULT NULL columns agree.

#include "FuzzInput.h"

#include "catalogue/CreateTableParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString ddl = fuzzText(data, size);
    parseKeyDefinitions(ddl);
    parseForeignKeyDefinitions(ddl);
    const QSet<QString> defaultNull = columnsDeclaredDefaultNull(ddl);
    for (const QString &column : defaultNull)
        FUZZ_CHECK(declaresDefaultNull(ddl, column), column);
    return 0;
}
