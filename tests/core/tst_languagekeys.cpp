/*
 * Guards the shipped language files against the program's sources. keysReadIn scans text for calls
 * to the functions in keyReaders and collects the string literals passed as their leading
 * arguments, plus the caption key some of them imply; keysReadByTheProgram applies it to every
 * .cpp and .h under src and adds the keys FormatSettings reads through a table. The tests then
 * check that each language file gives a non-empty text for every such key, that each file has the
 * English file's keys with the same placeholders and no malformed or repeated keys, and that
 * chosen sentences hold %1 exactly once. Language files are read from resources/linguagens in the
 * source tree.
 */
#include "core/LanguageTexts.h"
#include "platform/FormatSettings.h"
#include "support/SourceTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtTest>

#include <map>

namespace {

// The functions that take language keys as their leading arguments: how many of those
// arguments are keys, and the caption key a call uses without naming it (a default caption
// argument, or a fixed caption).
struct KeyReader
{
    const char *name;
    // How many leading arguments are read as keys; reading stops earlier at the first argument
    // that is not a literal.
    int keyArguments;
    const char *impliedCaption = nullptr;
    // Only matters with an implied caption: true when the caption may be passed as the argument
    // after the keys, so the implied key is added only when that literal is missing; false means
    // the implied caption is always added.
    bool captionIsArgument = false;
};

// Names are matched as whole words followed by "(", so qualified calls such as Dialogs::confirm
// count too. Example: confirm(u"pergunta") yields pergunta and, lacking a second literal,
// confirmacao.
constexpr KeyReader keyReaders[] = {
    { "textOf", 1 },
    { "lookupText", 1 },
    { "messageBox", 2 },
    { "confirm", 2, "confirmacao", true },
    { "errorBox", 1, "erro", false },
};

// Root of the source tree, taken as the folder sourceTreeFile gives for an empty name; src and
// resources/linguagens lie beneath it.
QDir sourceTop()
{
    return QDir(sourceTreeFile(QString()));
}

QString languageFolderInSources()
{
    // Files are read from the sources rather than an installed copy, so the checks apply to what
    // the source tree holds.
    return sourceTop().absoluteFilePath(QStringLiteral("resources/linguagens"));
}

void skipSpace(QStringView text, qsizetype &at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
}

// Reads one string literal argument ("x", u"x", u8"x", QStringLiteral("x"), QLatin1String("x"),
// ...) at `at`; nothing when the argument is not a plain literal.
std::optional<QString> readLiteral(QStringView text, qsizetype &at)
{
    // Works on a copy of the position, so on any failure the caller's at is left unchanged.
    qsizetype i = at;
    skipSpace(text, i);
    int wrappers = 0;
    // QLatin1StringView is tried before QLatin1String and QStringView before QString: the shorter
    // name would otherwise match, find "V" instead of "(" and give up. At most one wrapper is
    // taken; a name not followed by "(" consumes nothing, so the quote test below fails.
    for (const QStringView wrapper :
        { QStringView(u"QStringLiteral"), QStringView(u"QLatin1StringView"),
            QStringView(u"QLatin1String"), QStringView(u"QStringView"), QStringView(u"QString") }) {
        if (text.sliced(i).startsWith(wrapper)) {
            qsizetype j = i + wrapper.size();
            skipSpace(text, j);
            if (j < text.size() && text[j] == u'(') {
                i = j + 1;
                skipSpace(text, i);
                ++wrappers;
            }
            break;
        }
    }
    // u8 is tried before u; a prefix counts only when a quote follows at once, so an identifier
    // starting with u or L is not taken for one.
    for (const QStringView prefix : { QStringView(u"u8"), QStringView(u"u"), QStringView(u"L") }) {
        if (text.sliced(i).startsWith(prefix) && i + prefix.size() < text.size()
            && text[i + prefix.size()] == u'"') {
            i += prefix.size();
            break;
        }
    }
    if (i >= text.size() || text[i] != u'"')
        return std::nullopt;
    QString value;
    // A backslash makes the next character part of the value as it stands, so an escaped quote
    // does not end the literal; escapes are not translated.
    for (++i; i < text.size() && text[i] != u'"'; ++i) {
        if (text[i] == u'\\' && i + 1 < text.size())
            ++i;
        value += text[i];
    }
    ++i; // closing quote
    // Each opened wrapper needs its own ")"; anything else there means the argument is not a plain
    // literal.
    for (; wrappers > 0; --wrappers) {
        skipSpace(text, i);
        if (i >= text.size() || text[i] != u')')
            return std::nullopt;
        ++i;
    }
    skipSpace(text, i);
    // Leaves at past trailing blanks, on the "," or ")" that keysReadIn checks next.
    at = i;
    return value;
}

// Every language key that the given source text passes as a literal to a key reader.
QSet<QString> keysReadIn(QStringView source)
{
    QSet<QString> keys;
    for (const KeyReader &reader : keyReaders) {
        // \b keeps mytextOf from matching, and requiring "(" after optional blanks keeps textOfAll
        // and messageBoxText out; a declaration such as textOf(QAnyStringView key) matches but
        // yields no literal.
        const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(reader.name));
        auto matches = call.globalMatch(source);
        while (matches.hasNext()) {
            const auto match = matches.next();
            qsizetype at = match.capturedEnd();
            int found = 0;
            // Reads literals across commas until keyArguments are found. Example: messageBox(u"a",
            // u"b", QMessageBox::Warning, ..., {u"c"}) stops after two, so "c" is never read.
            while (found < reader.keyArguments) {
                const auto key = readLiteral(source, at);
                if (!key)
                    break;
                keys.insert(*key);
                ++found;
                if (at >= source.size() || source[at] != u',')
                    break;
                ++at;
            }
            // Example: confirm(u"pergunta", u"atencao") gives found 2, so confirmacao is not
            // added; errorBox never counts its caption as given, so erro is added whenever a key
            // was found.
            const bool captionGiven = reader.captionIsArgument && found == reader.keyArguments;
            if (found > 0 && reader.impliedCaption && !captionGiven)
                keys.insert(QString::fromLatin1(reader.impliedCaption));
        }
    }
    return keys;
}

// Where in the sources each key is read, for the failure message.
std::map<QString, QString> keysReadByTheProgram()
{
    std::map<QString, QString> keys;
    // Recursive walk over src; files that cannot be opened are skipped.
    QDirIterator files(sourceTop().absoluteFilePath(QStringLiteral("src")),
        { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        // try_emplace keeps the first file where a key was met, so the failure message names one
        // place per key.
        for (const QString &key : keysReadIn(source))
            keys.try_emplace(key, QFileInfo(path).fileName());
    }
    // Keys the program reads through tables rather than literals.
    for (const auto &regional : FormatSettings::regionalKeys())
        keys.try_emplace(QString::fromLatin1(regional.languageKey),
            QStringLiteral("FormatSettings::regionalKeys"));
    return keys;
}

QSet<QString> placeholdersIn(const QString &text)
{
    QSet<QString> found;
    // A set, so a placeholder used twice counts once; filledQuestionsKeepTheirPlaceholder counts
    // occurrences separately for that reason.
    static const QRegularExpression placeholder(QStringLiteral("%[0-9]+"));
    auto matches = placeholder.globalMatch(text);
    while (matches.hasNext())
        found.insert(matches.next().captured());
    return found;
}

LanguageTexts load(const QString &fileName)
{
    LanguageTexts texts;
    // qFatal ends the whole run, not just the row, when a language file cannot be read.
    if (!texts.loadFromFile(languageFolderInSources() + u'/' + fileName))
        qFatal("cannot read %s", qPrintable(fileName));
    return texts;
}

} // namespace

class TestLanguageKeys : public QObject
{
    Q_OBJECT

private slots:
    void scannerFindsKeys_data();
    void scannerFindsKeys();
    void everyKeyTheProgramReadsHasAText_data();
    void everyKeyTheProgramReadsHasAText();
    void everyFileFollowsTheEnglishFile_data();
    void everyFileFollowsTheEnglishFile();
    void filledQuestionsKeepTheirPlaceholder_data();
    void filledQuestionsKeepTheirPlaceholder();

private:
    void addLanguageRows();
};

void TestLanguageKeys::scannerFindsKeys_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("textOf with a plain literal")
        << "x = textOf(\"erro\");" << QStringList { "erro" };
    QTest::newRow("textOf with a u literal")
        << "textOf( u\"mensagem\" )" << QStringList { "mensagem" };
    QTest::newRow("textOf with QStringLiteral")
        << "textOf(QStringLiteral(\"a_b\"))" << QStringList { "a_b" };
    QTest::newRow("message box text and caption over two lines")
        << "Dialogs::messageBox(u\"erro_criar_dir_conf\",\n    u\"atencao\", QMessageBox::Warning);"
        << QStringList { "erro_criar_dir_conf", "atencao" };
    QTest::newRow("confirm implies its caption")
        << "Dialogs::confirm(u\"pergunta\")" << QStringList { "pergunta", "confirmacao" };
    QTest::newRow("confirm with its own caption")
        << "confirm(u\"pergunta\", u\"atencao\")" << QStringList { "pergunta", "atencao" };
    QTest::newRow("error box implies its caption")
        << "Dialogs::errorBox(u\"nao_possivel_acao_sql\", message);"
        << QStringList { "nao_possivel_acao_sql", "erro" };
    QTest::newRow("key from a variable is not a literal") << "textOf(key)" << QStringList {};
    QTest::newRow("declaration is no call")
        << "QString textOf(QAnyStringView key);" << QStringList {};
    QTest::newRow("box with a fixed text is no key")
        << "Dialogs::messageBoxText(\"Fatal error\", \"Fatal error\", icon)" << QStringList {};
    QTest::newRow("only the leading arguments are keys")
        << "messageBox(u\"a\", u\"b\", QMessageBox::Warning, QMessageBox::Ok, {u\"c\"})"
        << QStringList { "a", "b" };
    QTest::newRow("longer names are other functions")
        << "mytextOf(\"x\"); textOfAll(\"y\")" << QStringList {};
}

void TestLanguageKeys::scannerFindsKeys()
{
    QFETCH(QString, source);
    QFETCH(QStringList, keys);
    // Compared as sets, so order and repeats in the scan do not matter.
    const QSet<QString> expected(keys.cbegin(), keys.cend());
    QCOMPARE(keysReadIn(source), expected);
}

void TestLanguageKeys::addLanguageRows()
{
    QTest::addColumn<QString>("fileName");
    // One row per entry of languages(), carrying and named by its file name.
    for (const Language &language : languages())
        QTest::newRow(language.fileName) << QString::fromLatin1(language.fileName);
}

void TestLanguageKeys::everyKeyTheProgramReadsHasAText_data()
{
    addLanguageRows();
}

void TestLanguageKeys::everyKeyTheProgramReadsHasAText()
{
    QFETCH(QString, fileName);
    const auto keys = keysReadByTheProgram();
    // If nothing under src were found the map could hold at most the table's keys, so exceeding
    // that count shows the source scan found something and a wrong source path cannot pass
    // unnoticed.
    QVERIFY(keys.size() > FormatSettings::regionalKeys().size());
    const LanguageTexts texts = load(fileName);
    QStringList missing;
    for (const auto &[key, where] : keys) {
        // An empty text counts as missing, like an absent key, since value() gives an empty string
        // for both.
        if (texts.value(key).isEmpty())
            missing << key + " (" + where + ")";
    }
    QVERIFY2(missing.isEmpty(), qPrintable("missing or empty: " + missing.join(", ")));
}

void TestLanguageKeys::everyFileFollowsTheEnglishFile_data()
{
    addLanguageRows();
}

void TestLanguageKeys::everyFileFollowsTheEnglishFile()
{
    QFETCH(QString, fileName);

    QFile file(languageFolderInSources() + u'/' + fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(!bytes.startsWith("\xEF\xBB\xBF"), "the signature would hide the first key");
    // A strict decoder reports bad bytes through hasError(), where QString::fromUtf8 would replace
    // them silently.
    QStringDecoder strict(QStringDecoder::Utf8);
    strict.decode(bytes);
    QVERIFY2(!strict.hasError(), "not valid UTF-8");

    const LanguageTexts english = load(QStringLiteral("ingles.dat"));
    const LanguageTexts texts = load(fileName);
    QSet<QString> seen;
    QStringList problems;
    for (const QString &line : texts.lines()) {
        // equals <= 0 covers both a line with no "=" (-1) and one with an empty key (0).
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            problems << "line without key: " + line;
            continue;
        }
        const QString key = line.left(equals);
        // Keys are compared case-folded because lookup ignores case and the first of two such
        // lines wins, hiding the second.
        if (seen.contains(key.toCaseFolded()))
            problems << "repeated key: " + key;
        seen.insert(key.toCaseFolded());
        // A blank before "=" belongs to the key, so "erro =" would never answer "erro".
        if (key != key.trimmed())
            problems << "blank around key: '" + key + "'";
        // The English file decides which keys exist; an unknown key skips the placeholder check,
        // having nothing to compare with.
        const QString englishText = english.value(key);
        if (englishText.isEmpty()) {
            problems << "key unknown in English: " + key;
            continue;
        }
        // A translation that drops or adds a placeholder loses the server's message.
        if (placeholdersIn(texts.value(key)) != placeholdersIn(englishText))
            problems << "placeholders differ from English: " + key;
    }
    // Second pass from the English side: every English key needs a non-empty text in this file.
    for (const QString &line : english.lines()) {
        const QString key = line.left(line.indexOf(u'='));
        if (texts.value(key).isEmpty())
            problems << "missing: " + key;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
}

// Sentences the program fills with a count or a name: each language places it where its
// grammar wants it, so the text must hold the placeholder exactly once, in every file (the
// English file included, which the comparison above takes as given).
void TestLanguageKeys::filledQuestionsKeepTheirPlaceholder_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("key");
    for (const Language &language : languages()) {
        for (const char *key : { "regs_select", "dedit_20", "dedit_23", "excluir_visoes_select",
                 "excluir_visao_select", "excluir_rotinas_select", "excluir_rotina_select",
                 "excluir_gatilhos_select", "excluir_gatilho_select", "excluir_eventos_select",
                 "excluir_evento_select" })
            QTest::addRow("%s %s", language.fileName, key)
                << QString::fromLatin1(language.fileName) << QString::fromLatin1(key);
    }
}

void TestLanguageKeys::filledQuestionsKeepTheirPlaceholder()
{
    QFETCH(QString, fileName);
    QFETCH(QString, key);
    const QString text = load(fileName).value(key);
    QVERIFY2(!text.isEmpty(), qPrintable(key));
    // The set comparison rejects any other placeholder such as %2, and the count catches a doubled
    // %1 the set hides: "%1 de %1" gives {%1} but a count of 2.
    QCOMPARE(placeholdersIn(text), QSet<QString> { QStringLiteral("%1") });
    QCOMPARE(text.count(QStringLiteral("%1")), 1);
}

QTEST_GUILESS_MAIN(TestLanguageKeys)
#include "tst_languagekeys.moc"
