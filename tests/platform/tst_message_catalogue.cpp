/*
 * Tests MessageCatalogue parsing of gettext PO data and the two readers of a catalogue:
 * libraryText, which picks a module's text from its catalogue, the text lookup or the built-in
 * text, and CatalogueTranslator, which answers QCoreApplication::translate. The module catalogues
 * and the text lookup are settings that outlive a test function, so cleanup clears them after each
 * one. Each parse row builds a catalogue from raw bytes and looks up one context and source.
 */
#include "platform/ui/LibraryTexts.h"
#include "platform/ui/TextLookup.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestMessageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void parse_data();
    void parse();
    void libraryTextFollowsTheCatalogue_data();
    void libraryTextFollowsTheCatalogue();
    void translatorAnswersQtTexts();
};

// Runs after every test function; without it a catalogue or lookup set by one test would still
// answer in the next.
void TestMessageCatalogue::cleanup()
{
    for (const LibraryModule module :
        { LibraryModule::Forms, LibraryModule::Exporters, LibraryModule::Reports })
        setLibraryCatalogue(module, nullptr);
    setTextLookup({});
}

void TestMessageCatalogue::parse_data()
{
    QTest::addColumn<QByteArray>("po");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("expected"); // null: no entry

    // Header entry with an empty msgid, as PO files begin; most rows append their entries to it.
    const QByteArray header = "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    QTest::newRow("plain entry") << header + "msgid \"Print\"\nmsgstr \"Drucken\"\n"
                                 << ""
                                 << "Print"
                                 << "Drucken";
    // Looking up the empty source must not return the header's text.
    QTest::newRow("header is no entry") << header << ""
                                        << "" << QString();
    QTest::newRow("strings continued on the next lines") << header
            + "msgid \"\"\n\"Cannot read \"\n\"the file\"\nmsgstr \"\"\n\"Datei \"\n"
              "\"unlesbar\"\n"
                                                         << ""
                                                         << "Cannot read the file"
                                                         << "Datei unlesbar";
    // The octal escape \101 yields A, as the expected msgstr shows.
    QTest::newRow("escapes") << header
            + "msgid \"a \\\"b\\\"\\n\\\\c\\td\"\nmsgstr \"x \\\"y\\\"\\n\\\\z\\t\\101\"\n"
                             << ""
                             << "a \"b\"\n\\c\td"
                             << "x \"y\"\n\\z\tA";
    QTest::newRow("context kept apart")
        << header + "msgctxt \"report\"\nmsgid \"Print\"\nmsgstr \"Drucken\"\n"
        << ""
        << "Print" << QString();
    QTest::newRow("context matched")
        << header + "msgctxt \"report\"\nmsgid \"Print\"\nmsgstr \"Drucken\"\n"
        << "report"
        << "Print"
        << "Drucken";
    QTest::newRow("fuzzy skipped")
        << header + "#, fuzzy, c-format\nmsgid \"Print\"\nmsgstr \"Drucken\"\n"
        << ""
        << "Print" << QString();
    // A fuzzy flag applies only to the entry right after it.
    QTest::newRow("flag of the entry before does not stick") << header
            + "#, fuzzy\nmsgid \"Save\"\nmsgstr \"Sichern\"\n\nmsgid \"Print\"\n"
              "msgstr \"Drucken\"\n"
                                                             << ""
                                                             << "Print"
                                                             << "Drucken";
    QTest::newRow("untranslated skipped") << header + "msgid \"Print\"\nmsgstr \"\"\n"
                                          << ""
                                          << "Print" << QString();
    QTest::newRow("first plural form") << header
            + "msgid \"%n page\"\nmsgid_plural \"%n pages\"\nmsgstr[0] \"%n Seite\"\n"
              "msgstr[1] \"%n Seiten\"\n"
                                       << ""
                                       << "%n page"
                                       << "%n Seite";
    QTest::newRow("obsolete entry skipped")
        << header + "#~ msgid \"Print\"\n#~ msgstr \"Drucken\"\n"
        << ""
        << "Print" << QString();
    // An entry ends at the next msgid even without a blank line between them.
    QTest::newRow("entries without blank lines between")
        << header + "msgid \"Save\"\nmsgstr \"Sichern\"\nmsgid \"Print\"\nmsgstr \"Drucken\"\n"
        << ""
        << "Print"
        << "Drucken";
    // No header here: the msgstr bytes are read as UTF-8 without any charset declaration, and the
    // leading signature bytes do not become part of the first msgid.
    QTest::newRow("CR LF lines and a signature")
        << "\xef\xbb\xbfmsgid \"Print\"\r\nmsgstr \"\xe5\x8d\xb0\xe5\x88\xb7\"\r\n"_ba
        << ""
        << "Print" << u"印刷"_s;
    // A repeated context and source keeps the first translation.
    QTest::newRow("first of two entries wins")
        << header + "msgid \"Print\"\nmsgstr \"Drucken\"\n\nmsgid \"Print\"\nmsgstr \"Druck\"\n"
        << ""
        << "Print"
        << "Drucken";
}

void TestMessageCatalogue::parse()
{
    QFETCH(QByteArray, po);
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    const MessageCatalogue catalogue = MessageCatalogue::parse(po);
    const QString found = catalogue.translation(context, source);
    QCOMPARE(found, expected);
    // QString compares null and empty as equal, so nullness is checked on its own to tell a
    // missing entry from an empty one.
    QCOMPARE(found.isNull(), expected.isNull());
}

void TestMessageCatalogue::libraryTextFollowsTheCatalogue_data()
{
    QTest::addColumn<bool>("withCatalogue");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("builtIn");
    QTest::addColumn<QString>("expected");

    // Every row reads the Reports module; an empty builtIn marks a keyed text, found only through
    // the catalogue or else the text lookup.
    QTest::newRow("keyed text by its identifier") << true << "imprimir"
                                                  << ""
                                                  << "Drucken (Katalog)";
    QTest::newRow("keyed text the catalogue lacks") << true << "pagina_proxima"
                                                    << ""
                                                    << "language file: pagina_proxima";
    // The catalogue's msgid differs from builtIn here, so this entry is found through its msgctxt
    // matching the identifier alone.
    QTest::newRow("built-in text by its identifier") << true << "report_output_not_opened"
                                                     << "The printer could not be opened"
                                                     << "Drucker nicht bereit";
    // This entry has no msgctxt; it is found by its msgid being equal to builtIn.
    QTest::newRow("built-in text by its source") << true << "report_other"
                                                 << "Cannot read the report template %1: %2"
                                                 << "Vorlage %1 unlesbar: %2";
    QTest::newRow("built-in text the catalogue lacks") << true << "report_unknown"
                                                       << "Something else"
                                                       << "Something else";
    QTest::newRow("no catalogue: keyed") << false << "imprimir"
                                         << ""
                                         << "language file: imprimir";
    QTest::newRow("no catalogue: built-in") << false << "report_output_not_opened"
                                            << "The printer could not be opened"
                                            << "The printer could not be opened";
}

void TestMessageCatalogue::libraryTextFollowsTheCatalogue()
{
    QFETCH(bool, withCatalogue);
    QFETCH(QString, identifier);
    QFETCH(QString, builtIn);
    QFETCH(QString, expected);

    // A lookup that echoes its key behind a prefix, so its answers are recognisable in the
    // expected values.
    setTextLookup([](QStringView key) { return u"language file: "_s + key.toString(); });
    if (withCatalogue) {
        // Installed for Reports only; when withCatalogue is false no module has a catalogue,
        // cleanup having cleared them.
        setLibraryCatalogue(LibraryModule::Reports,
            std::make_shared<const MessageCatalogue>(MessageCatalogue::parse(
                "msgctxt \"imprimir\"\nmsgid \"Print\"\nmsgstr \"Drucken (Katalog)\"\n\n"
                "msgctxt \"report_output_not_opened\"\nmsgid \"The printer or file could not "
                "be opened\"\nmsgstr \"Drucker nicht bereit\"\n\n"
                "msgid \"Cannot read the report template %1: %2\"\n"
                "msgstr \"Vorlage %1 unlesbar: %2\"\n")));
    }
    QCOMPARE(libraryText(LibraryModule::Reports, identifier, builtIn), expected);
    // The catalogue of one module answers for no other.
    QCOMPARE(libraryText(LibraryModule::Exporters, identifier, builtIn),
        builtIn.isEmpty() ? u"language file: "_s + identifier : builtIn);
}

// In force on the application, the catalogue answers for Qt's own texts; what it lacks shows
// Qt's built-in text, not another translation.
void TestMessageCatalogue::translatorAnswersQtTexts()
{
    const auto catalogue = std::make_shared<const MessageCatalogue>(
        MessageCatalogue::parse("msgctxt \"QPlatformTheme\"\nmsgid \"Cancel\"\n"
                                "msgstr \"Abbrechen (Katalog)\"\n\n"
                                "msgid \"&Yes\"\nmsgstr \"&Ja (Katalog)\"\n"));
    // CatalogueTranslator is installed as a QTranslator and answers through the shared catalogue.
    CatalogueTranslator translator(catalogue);
    QVERIFY(!translator.isEmpty());
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    // The entry for &Yes has no msgctxt, yet it answers under the QPlatformTheme context.
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    // Cancel exists only under QPlatformTheme, so another context falls back to the source text.
    const QString otherContext = QCoreApplication::translate("QFileDialog", "Cancel");
    const QString missing = QCoreApplication::translate("QPlatformTheme", "&No");
    // Removed before any QCOMPARE can return early, so the translator answers only the four
    // lookups above.
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(cancel, u"Abbrechen (Katalog)"_s);
    QCOMPARE(yes, u"&Ja (Katalog)"_s);
    QCOMPARE(otherContext, u"Cancel"_s);
    QCOMPARE(missing, u"&No"_s);
    // A translator over a default-constructed catalogue reports itself empty.
    QVERIFY(CatalogueTranslator(std::make_shared<const MessageCatalogue>()).isEmpty());
}

// QTEST_GUILESS_MAIN creates the QCoreApplication on which translatorAnswersQtTexts installs its
// translator.
QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "tst_message_catalogue.moc"
