/*
 * Exercises the language text store and the functions around it. LanguageTexts is loaded from
 * files written to a temporary folder and checked for how lines split, keys match and duplicates
 * resolve; textOf and lookupText are checked to read the global Traducoes; commaTextList is
 * checked against quoting and blank rules; the language table is checked for lookups by saved name
 * and menu item. The loadLanguage tests read the shipped files beside the test binary and check
 * that registered library translators run only on success and that Qt's own translation follows
 * the language. init gives each test a fresh Traducoes, and cleanup removes it and the installed
 * text lookup.
 */
#include "core/LanguageTexts.h"
#include "platform/ui/TextLookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestLanguageTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lookup_data();
    void lookup();
    void loadingReplacesTheWholeContent();
    void failedLoadLeavesTheContent();
    void textOfFollowsTraducoes();
    void platformLookupGoesThroughTraducoes();
    void commaTextList_data();
    void commaTextList();
    void languageTable_data();
    void languageTable();
    void loadLanguageReadsEachShippedFile();
    void loadLanguageFailsWithoutTouchingAnything();
    void formLibraryTextsFollowTheLanguage();

private:
    QString writeFile(const QByteArray &bytes);

    // Holds every file writeFile creates, for the lifetime of the test object.
    QTemporaryDir m_dir;
    int m_fileCount = 0;
};

void TestLanguageTexts::init()
{
    // A fresh, empty store per test, so texts set by one test never answer in another.
    Traducoes = std::make_unique<LanguageTexts>();
}

void TestLanguageTexts::cleanup()
{
    Traducoes.reset();
    // Undoes the lookup that installLanguageLookup installs in platformLookupGoesThroughTraducoes.
    setTextLookup({});
}

// Each call writes a new file lang<n>.dat, n counted by m_fileCount, so no row reuses an earlier
// file; a failed write aborts the run through qFatal.
QString TestLanguageTexts::writeFile(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("lang%1.dat").arg(++m_fileCount));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestLanguageTexts::lookup_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // lineCount is how many lines lines() keeps: it includes lines without "=", an empty line
    // between CR LF pairs and lines whose key repeats, so lines() holds the file as written while
    // value() resolves keys.
    QTest::addColumn<int>("lineCount");

    QTest::newRow("capitalised key answers lower case") << QByteArray("Erro=Error\n") << "erro"
                                                        << "Error" << 1;
    QTest::newRow("lower-case key answers upper case") << QByteArray("erro=Error") << "ERRO"
                                                       << "Error" << 1;
    // The key is everything before the first "=", blanks included: "erro =Error" answers only
    // "erro ".
    QTest::newRow("space before = belongs to the key")
        << QByteArray("erro =Error\n") << "erro" << QString() << 1;
    QTest::newRow("key asked with its space") << QByteArray("erro =Error\n") << "erro "
                                              << "Error" << 1;
    // Only the first "=" splits: key "sql", text "a=b = c".
    QTest::newRow("= inside the text") << QByteArray("sql=a=b = c\n") << "sql"
                                       << "a=b = c" << 1;
    QTest::newRow("spaces of the text kept") << QByteArray("a= x \n") << "a"
                                             << " x " << 1;
    // Lookup takes the first matching line in any case, so later lines with the same key never
    // answer.
    QTest::newRow("duplicate key: first wins") << QByteArray("a=1\nb=x\na=2\n") << "a"
                                               << "1" << 3;
    QTest::newRow("duplicate key in other case: first wins") << QByteArray("A=1\na=2\n") << "a"
                                                             << "1" << 2;
    QTest::newRow("line without = never answers") << QByteArray("abc\nabc=2\n") << "abc"
                                                  << "2" << 2;
    QTest::newRow("empty key never answers") << QByteArray("=x\n") << QString() << QString() << 1;
    QTest::newRow("missing key gives empty text") << QByteArray("a=1\n") << "b" << QString() << 1;
    // The three signature bytes are not stripped, so they stay in front of the first key and
    // "erro" misses; the next row shows the rest of the file still answers.
    QTest::newRow("signature stays in the first key") << QByteArray("\xEF\xBB\xBF"
                                                                    "erro=Error\nb=2\n")
                                                      << "erro" << QString() << 2;
    QTest::newRow("line after the signature still answers") << QByteArray("\xEF\xBB\xBF"
                                                                          "erro=Error\nb=2\n")
                                                            << "b"
                                                            << "2" << 2;
    // CR, LF and CR LF each end a line, and a last line without a break still counts.
    QTest::newRow("CR line breaks") << QByteArray("a=1\rb=2\rc=3") << "b"
                                    << "2" << 3;
    QTest::newRow("CR LF line breaks") << QByteArray("a=1\r\nb=2\r\n") << "a"
                                       << "1" << 2;
    QTest::newRow("CR LF with an empty line") << QByteArray("a=1\r\n\r\nb=2\r\n") << "b"
                                              << "2" << 3;
    QTest::newRow("LF line breaks") << QByteArray("a=1\nb=2\n") << "b"
                                    << "2" << 2;
    QTest::newRow("mixed line breaks") << QByteArray("a=1\r\nb=2\rc=3\nd=4") << "c"
                                       << "3" << 4;
    QTest::newRow("last line without a break") << QByteArray("a=1\nb=2") << "b"
                                               << "2" << 2;
    QTest::newRow("UTF-8 text") << QByteArray(
        "erro=\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0")
                                << "erro" << QString::fromUtf8("Ошибка") << 1;
}

void TestLanguageTexts::lookup()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(int, lineCount);

    LanguageTexts texts;
    QVERIFY(texts.loadFromFile(writeFile(file)));
    QCOMPARE(texts.value(key), expected);
    QCOMPARE(texts.lines().size(), lineCount);
    // No line may keep a CR or LF, whatever break style the file used.
    for (const QString &line : texts.lines())
        QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n'), qPrintable(line));
}

void TestLanguageTexts::loadingReplacesTheWholeContent()
{
    LanguageTexts texts;
    QVERIFY(texts.loadFromFile(writeFile("a=1\nshared=first\n")));
    // The second load drops every line of the first: "a" is gone and "shared" gives the new text
    // instead of a merge.
    QVERIFY(texts.loadFromFile(writeFile("b=2\nshared=second\n")));
    QCOMPARE(texts.value(u"a"), QString());
    QCOMPARE(texts.value(u"b"), QStringLiteral("2"));
    QCOMPARE(texts.value(u"shared"), QStringLiteral("second"));
    QCOMPARE(texts.lines(), QStringList({ "b=2", "shared=second" }));
}

void TestLanguageTexts::failedLoadLeavesTheContent()
{
    LanguageTexts texts;
    QVERIFY(texts.loadFromFile(writeFile("a=1\n")));
    // A missing file and a folder both fail, and neither failure clears what the earlier load put
    // in.
    QVERIFY(!texts.loadFromFile(m_dir.filePath(QStringLiteral("missing.dat"))));
    QVERIFY(!texts.loadFromFile(m_dir.path())); // a folder cannot be read as a file
    QCOMPARE(texts.value(u"a"), QStringLiteral("1"));
    QCOMPARE(texts.lines(), QStringList({ "a=1" }));
}

void TestLanguageTexts::textOfFollowsTraducoes()
{
    // setText takes the whole content at once, lines separated by LF.
    Traducoes->setText(u"erro=Error\ncaption=Caption");
    QCOMPARE(textOf("ERRO"), QStringLiteral("Error"));
    QCOMPARE(textOf(u"caption"), QStringLiteral("Caption"));
    QCOMPARE(textOf(QStringLiteral("unknown")), QString());

    // With no store at all textOf gives an empty string.
    Traducoes.reset();
    QCOMPARE(textOf("erro"), QString());
}

void TestLanguageTexts::platformLookupGoesThroughTraducoes()
{
    Traducoes->setText(u"atencao=Warning");
    installLanguageLookup();
    QCOMPARE(lookupText(u"atencao"), QStringLiteral("Warning"));
    // A key the language lacks is an empty caption, not the key itself.
    QCOMPARE(lookupText(u"missing_key"), QString());
}

void TestLanguageTexts::commaTextList_data()
{
    // The rows show the rules: a comma or an unquoted blank ends an entry, blanks around commas
    // and at the ends are skipped, quotes keep blanks and commas, a doubled quote inside quotes
    // stands for one quote, and an unterminated quote takes the rest. Example: New York,b gives
    // New, York, b, while "New York",b gives New York, b.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain entries") << "a,b,c" << QStringList { "a", "b", "c" };
    QTest::newRow("leading empty entry")
        << ",January,February" << QStringList { "", "January", "February" };
    QTest::newRow("empty entry between commas") << "a,,b" << QStringList { "a", "", "b" };
    QTest::newRow("trailing comma adds an empty entry") << "a," << QStringList { "a", "" };
    QTest::newRow("space ends an entry") << "New York,b" << QStringList { "New", "York", "b" };
    QTest::newRow("spaces around commas skipped") << "a , b" << QStringList { "a", "b" };
    QTest::newRow("quoted entry keeps its space")
        << "\"New York\",b" << QStringList { "New York", "b" };
    QTest::newRow("quoted entry keeps its comma") << "\"a,b\",c" << QStringList { "a,b", "c" };
    QTest::newRow("doubled quote inside quotes")
        << "\"say \"\"hi\"\"\",x" << QStringList { "say \"hi\"", "x" };
    QTest::newRow("quoted empty entry") << "\"\",a" << QStringList { "", "a" };
    QTest::newRow("outer blanks skipped") << "  a  " << QStringList { "a" };
    QTest::newRow("empty text") << "" << QStringList {};
    QTest::newRow("unterminated quote runs to the end")
        << "\"open, end" << QStringList { "open, end" };
    QTest::newRow("non-ASCII entries") << QString::fromUtf8(",janeiro,março")
                                       << QStringList { "", "janeiro", QString::fromUtf8("março") };
}

void TestLanguageTexts::commaTextList()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // The global commaTextList, not the slot of the same name, hence the :: qualifier.
    QCOMPARE(::commaTextList(text), expected);
}

void TestLanguageTexts::languageTable_data()
{
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("menuItem");

    QTest::newRow("portugues") << "portugues"
                               << "portugues_brasil.dat"
                               << "mPortugues";
    QTest::newRow("ingles") << "ingles"
                            << "ingles.dat"
                            << "mIngles";
    QTest::newRow("espanhol") << "espanhol"
                              << "espanhol.dat"
                              << "mEspanhol";
    QTest::newRow("alemao") << "alemao"
                            << "alemao.dat"
                            << "mAlemao";
    QTest::newRow("russo") << "russo"
                           << "russo.dat"
                           << "mRusso";
    QTest::newRow("frances") << "frances"
                             << "frances.dat"
                             << "mFrances";
    QTest::newRow("italiano") << "italiano"
                              << "italiano.dat"
                              << "mItaliano";
    QTest::newRow("japones") << "japones"
                             << "japones.dat"
                             << "mJapones";
    QTest::newRow("chines") << "chines"
                            << "chines.dat"
                            << "mChines";
    // Saved names match exactly: case counts, and a file name without ".dat" is not a saved name.
    QTest::newRow("capitalised name matches nothing") << "Portugues" << QString() << QString();
    QTest::newRow("file name is not a saved name") << "portugues_brasil" << QString() << QString();
    QTest::newRow("empty name") << "" << QString() << QString();
}

void TestLanguageTexts::languageTable()
{
    QFETCH(QString, savedName);
    QFETCH(QString, fileName);
    QFETCH(QString, menuItem);

    const Language *language = languageBySavedName(savedName);
    if (fileName.isEmpty()) {
        QCOMPARE(language, nullptr);
        return;
    }
    QVERIFY(language);
    QCOMPARE(QString::fromLatin1(language->fileName), fileName);
    // The menu-item lookup must give back the same table entry, compared as a pointer.
    QCOMPARE(languageByMenuItem(menuItem), language);
    QCOMPARE(languageFilePath(*language),
        QCoreApplication::applicationDirPath() + "/linguagens/" + fileName);
}

void TestLanguageTexts::loadLanguageReadsEachShippedFile()
{
    // Translators stay registered for the process: they must not refer to this frame.
    const auto translated = std::make_shared<QStringList>();
    // Each successful load calls the translator once with that language, in load order, which the
    // comparison after the loop checks.
    addLibraryTranslator([translated](const Language &language) {
        *translated << QString::fromLatin1(language.savedName);
    });

    // Nine languages, matching the named rows of languageTable_data.
    QCOMPARE(languages().size(), std::size_t(9));
    QStringList expected;
    for (const Language &language : languages()) {
        QVERIFY2(loadLanguage(language), language.fileName);
        // Every shipped file must answer "erro", a key each file is expected to hold.
        QVERIFY2(!textOf("erro").isEmpty(), language.fileName);
        expected << QString::fromLatin1(language.savedName);
    }
    QCOMPARE(*translated, expected);

    // Created on demand when a language is loaded before the data module exists.
    Traducoes.reset();
    QVERIFY(loadLanguage(*languageBySavedName(u"alemao")));
    QCOMPARE(textOf("erro"), QStringLiteral("Fehler"));
}

void TestLanguageTexts::loadLanguageFailsWithoutTouchingAnything()
{
    Traducoes->setText(u"erro=Kept");
    const auto translatorRan = std::make_shared<bool>(false);
    addLibraryTranslator([translatorRan](const Language &) { *translatorRan = true; });
    // An entry whose file does not exist: loading must fail before the store or any translator is
    // touched, so "Kept" survives and the flag stays false.
    const Language missing { "mNothing", "no_such_language.dat", "nothing", "de", "", "" };
    QVERIFY(!loadLanguage(missing));
    QCOMPARE(textOf("erro"), QStringLiteral("Kept"));
    QVERIFY(!*translatorRan);
}

void TestLanguageTexts::formLibraryTextsFollowTheLanguage()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The expected "Abbrechen" comes from Qt's German catalogue, so without that file the test is
    // skipped, not failed.
    if (!QFile::exists(folder + "/qtbase_de.qm"))
        QSKIP("Qt's German translation is not installed");
    // A lambda, so each call asks Qt's translators as they stand after the latest loadLanguage.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };

    QVERIFY(loadLanguage(*languageBySavedName(u"alemao")));
    QCOMPARE(cancel(), QStringLiteral("Abbrechen"));

    // A language whose translation is missing keeps the texts in force.
    const Language untranslated { "mX", "ingles.dat", "x", "xx_NONE", "", "" };
    // Loading succeeds because ingles.dat exists; only Qt's translation for the code is absent.
    QVERIFY(loadLanguage(untranslated));
    QCOMPARE(cancel(), QStringLiteral("Abbrechen"));

    // Once English is loaded, Qt's untranslated text shows again.
    QVERIFY(loadLanguage(*languageBySavedName(u"ingles")));
    QCOMPARE(cancel(), QStringLiteral("Cancel"));
}

QTEST_GUILESS_MAIN(TestLanguageTexts)
#include "tst_languagetexts.moc"
