/*
 * Checks that .po catalogues placed in the language folder re-translate the texts of the report
 * preview, the exporter's errors, the find dialog and Qt's platform strings. initTestCase copies
 * three shipped language files into a temporary program folder and installs the language lookup.
 * The single test then writes catalogues there and reloads languages, so each check after a
 * loadLanguage call sees the catalogues present at that moment. Each helper provokes one text (a
 * failed export, a failed template load, a previewed report, a find dialog) and returns it.
 * cleanupTestCase clears the program folder, Traducoes and the three library catalogues.
 */
#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/editor/FindReplaceDialog.h"
#include "platform/export/Exporter.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TextReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LibraryTexts.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Rows whose every column is left out of the export.
class NoColumnSource : public ExportSource
{
public:
    QList<ExportField> fields() const override
    {
        ExportField field;
        field.name = u"id"_s;
        field.enabled = false;
        return { field };
    }
    bool next() override { return false; }
    QVariant value(int) const override { return {}; }
};

} // namespace

// The catalogues of the form library, the exporters and the report library, placed in the
// language folder beside the language files, re-translate the texts our platform layer shows.
class TestLanguageCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void catalogueRetranslatesTheLibraryTexts();

private:
    void writeCatalogue(const QString &name, const QByteArray &text);
    static QString exportFailure();
    static QString templateFailure();
    static QStringList previewTexts();
    static QString findDialogTitle();

    // Temporary program folder whose linguagens subfolder holds the copied language files and the
    // catalogues the test writes; QTemporaryDir removes it with the test object.
    QTemporaryDir m_folder;
};

void TestLanguageCatalogues::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // The shipped files beside the test binary are copied rather than used in place, so the
    // catalogues written later land in a throwaway folder.
    const QString shipped = QCoreApplication::applicationDirPath() + u"/linguagens/"_s;
    QVERIFY(QDir(m_folder.path()).mkpath(u"linguagens"_s));
    for (const QString &name : { u"alemao.dat"_s, u"frances.dat"_s, u"ingles.dat"_s })
        QVERIFY(QFile::copy(shipped + name, m_folder.filePath(u"linguagens/"_s + name)));
    // From here language files and catalogues are looked up under the temporary folder.
    setProgramFolder(m_folder.path());
    installLanguageLookup();
}

void TestLanguageCatalogues::cleanupTestCase()
{
    // Resets each global the test changed: the program folder, the loaded texts and the catalogue
    // of each of the three library modules.
    setProgramFolder({});
    Traducoes.reset();
    for (const LibraryModule module :
        { LibraryModule::Forms, LibraryModule::Exporters, LibraryModule::Reports })
        setLibraryCatalogue(module, nullptr);
}

void TestLanguageCatalogues::writeCatalogue(const QString &name, const QByteArray &text)
{
    // QVERIFY and QCOMPARE return from this helper only, so a failed write is recorded as a
    // failure while the calling test goes on.
    QFile file(m_folder.filePath(u"linguagens/"_s + name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

QString TestLanguageCatalogues::exportFailure()
{
    Exporter exporter;
    // The source offers no enabled field, so the run is expected to throw; if it returns normally
    // the helper gives an empty string.
    exporter.fileName = QDir::temp().filePath(u"never_written.csv"_s);
    NoColumnSource source;
    try {
        exporter.run(source);
    } catch (const ExportError &error) {
        return error.message();
    }
    return {};
}

QString TestLanguageCatalogues::templateFailure()
{
    try {
        // A path that cannot exist makes the load fail; the ReportError's what() text is returned,
        // empty if nothing was thrown.
        ReportTemplate::fromFile(u"/nonexistent/listing.txt"_s);
    } catch (const ReportError &error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

// The preview's title, then the texts of its print and first-page buttons.
QStringList TestLanguageCatalogues::previewTexts()
{
    TextReport report;
    report.setLines({ u"one line"_s });
    // While the scope lives, the queued callback receives the dialog that preview() executes,
    // records its title and the two actions' texts, and rejects it so preview() returns.
    const DialogSeamTesting::Scope seam;
    QStringList texts;
    DialogSeamTesting::queueExec([&texts](QDialog &dialog) {
        texts << dialog.windowTitle() << dialog.findChild<QAction *>(u"previewPrint"_s)->text()
              << dialog.findChild<QAction *>(u"previewFirstPage"_s)->text();
        dialog.reject();
    });
    report.preview(nullptr);
    return texts;
}

QString TestLanguageCatalogues::findDialogTitle()
{
    // Only constructing the dialog is needed: its title reflects the texts in force at
    // construction.
    const FindReplaceDialog dialog(FindReplaceDialog::Kind::Find);
    return dialog.windowTitle();
}

void TestLanguageCatalogues::catalogueRetranslatesTheLibraryTexts()
{
    // Dereferenced without a check: all three saved names are expected in the language table.
    const Language &german = *languageBySavedName(u"alemao");
    const Language &french = *languageBySavedName(u"frances");
    const Language &english = *languageBySavedName(u"ingles");
    // Lambdas, so each call translates against the translators installed at that moment instead of
    // keeping one result.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };

    // Without catalogues: the language file's texts and the built-in ones.
    QVERIFY(loadLanguage(german));
    // Remembered while no catalogue exists, to show later that entries a catalogue lacks or marks
    // fuzzy fall back to these language-file texts.
    const QString germanTitle = textOf("btools_verimp");
    const QString germanFirstPage = textOf("pagina_primeira");
    QCOMPARE(previewTexts(), QStringList({ germanTitle, textOf("imprimir"), germanFirstPage }));
    // With no exporter catalogue the error keeps its built-in English text even though German is
    // loaded.
    QCOMPARE(exportFailure(), u"No field is chosen for the export"_s);

    // The first two entries carry the language key as msgctxt; the fuzzy pagina_primeira entry
    // must be ignored; the last entry has no context, matches by msgid, and its msgstr is split
    // over continuation lines the reader must join.
    writeCatalogue(u"lr_const.de.po"_s,
        "# report library\n"
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
        "msgctxt \"btools_verimp\"\nmsgid \"Print preview\"\nmsgstr \"Vorschau (Katalog)\"\n\n"
        "msgctxt \"imprimir\"\nmsgid \"Print\"\nmsgstr \"Drucken (Katalog)\"\n\n"
        "#, fuzzy\nmsgctxt \"pagina_primeira\"\nmsgid \"First\"\nmsgstr \"Unsicher\"\n\n"
        "msgid \"Cannot read the report template %1: %2\"\n"
        "msgstr \"\"\n\"Vorlage %1 nicht \"\n\"lesbar: %2\"\n");
    writeCatalogue(u"sdb_consts.de.po"_s,
        "msgctxt \"export_no_field_chosen\"\nmsgid \"No field is chosen for the export\"\n"
        "msgstr \"Keine Spalte gew\xc3\xa4hlt (Katalog)\"\n");
    // A catalogue without a language suffix; the French checks below show the exporters fall back
    // to it.
    writeCatalogue(u"sdb_consts.po"_s,
        "msgid \"No field is chosen for the export\"\nmsgstr \"Choose a column first\"\n");
    writeCatalogue(u"lclstrconsts.de.po"_s,
        "msgctxt \"QPlatformTheme\"\nmsgid \"Cancel\"\nmsgstr \"Abbruch (Katalog)\"\n\n"
        "msgctxt \"btools_localizar\"\nmsgid \"Find\"\nmsgstr \"Suchen (Katalog)\"\n");

    // Catalogues are read when a language loads, so German is loaded again to pick them up.
    QVERIFY(loadLanguage(german));
    // A fuzzy entry and a key the catalogue lacks keep the language file's text.
    QCOMPARE(previewTexts(),
        QStringList({ u"Vorschau (Katalog)"_s, u"Drucken (Katalog)"_s, germanFirstPage }));
    // Only the start is compared because %2 holds a reason not fixed here; 27 characters are
    // "Vorlage " (8) plus the first 19 of the path, showing %1 was filled.
    QCOMPARE(templateFailure().left(27), u"Vorlage /nonexistent/listin"_s);
    // The joined continuation lines must read " nicht lesbar: " with nothing lost between "nicht "
    // and "lesbar".
    QVERIFY2(templateFailure().contains(u" nicht lesbar: "_s), qPrintable(templateFailure()));
    QCOMPARE(exportFailure(), u"Keine Spalte gewählt (Katalog)"_s);
    QCOMPARE(findDialogTitle(), u"Suchen (Katalog)"_s);
    // The form library's catalogue takes the place of Qt's translation: what it lacks is
    // Qt's own text.
    QCOMPARE(cancel(), u"Abbruch (Katalog)"_s);
    QCOMPARE(yes(), u"&Yes"_s);

    // French: the exporters use the English catalogue; the report library has none, so its
    // texts stay German.
    QVERIFY(loadLanguage(french));
    QCOMPARE(exportFailure(), u"Choose a column first"_s);
    QCOMPARE(previewTexts(),
        QStringList(
            { u"Vorschau (Katalog)"_s, u"Drucken (Katalog)"_s, textOf("pagina_primeira") }));

    // English without a form catalogue: Qt's built-in texts and the find dialog's own.
    QVERIFY(loadLanguage(english));
    QCOMPARE(cancel(), u"Cancel"_s);
    // No form catalogue applies now, so the title comes from the English file's btools_localizar
    // text.
    QCOMPARE(findDialogTitle(), textOf("btools_localizar"));
    QCOMPARE(exportFailure(), u"Choose a column first"_s);
}

QTEST_MAIN(TestLanguageCatalogues)
#include "tst_language_catalogues.moc"
