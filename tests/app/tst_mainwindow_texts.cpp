/*
 * Checks the main window's language texts against the table that mainWindowTexts() returns. Each
 * row names components by object name, says which property to read, and gives either a key into
 * the loaded language file or a fixed text. Each window test starts from a fixture with no
 * language files, writes its own ingles.dat or copies a file shipped beside the test binary, then
 * runs the splash step and builds the main window so that start-up applies that file. shownText
 * reads a component the way its row says, and expectedText picks the key or the fixed text. The
 * month and day test skips the window and feeds a LanguageTexts straight into
 * applyMonthAndDayNames.
 */
#include "core/LanguageTexts.h"
#include "app/MainWindowTexts.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "support/FixtureStep.h"
#include "support/ProgramFixture.h"

#include "platform/FormatSettings.h"
#include "platform/db/Dataset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// The main window's texts: every component of the table of texts shows its key's text, the
// fixed captions stay, and the month and day names follow the language's lists.
class TestMainWindowTexts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyMappedComponentShowsItsKey();
    void frameComponentsOfTheTableExist();
    void fixedCaptionsStayInEveryLanguage_data();
    void fixedCaptionsStayInEveryLanguage();
    void everyKeyHasATextInEveryLanguageFile_data();
    void everyKeyHasATextInEveryLanguageFile();
    void monthAndDayNamesFollowTheLists_data();
    void monthAndDayNamesFollowTheLists();

private:
    void startWithLanguageFile(const QString &content);
    // Resolves a path inside the fixture's program directory, such as linguagens/ingles.dat.
    QString programFile(const QString &name) const { return m_program.programFile(name); }

    // Owns the temporary program directory. setUp in init and tearDown in cleanup bracket every
    // test.
    ProgramFixture m_program;
    // The main window under test. cleanup resets it before the fixture is torn down, so the window
    // is destroyed while the program directory still exists.
    std::unique_ptr<TfrmInicial> m_window;
};

namespace {

// What a component shows for one row of the table, read the way a user sees it.
QString shownText(QObject *component, const MainWindowText &row)
{
    switch (row.property) {
    case TextProperty::Caption:
        // The casts run from the specific to the general. A QAction is not a widget, and a QMenu
        // keeps its caption in its menuAction. A QMenu is also a QWidget, so it must be matched
        // before the generic page branch below.
        if (auto *action = qobject_cast<QAction *>(component))
            return action->text();
        if (auto *menu = qobject_cast<QMenu *>(component))
            return menu->menuAction()->text();
        if (auto *button = qobject_cast<QAbstractButton *>(component))
            return button->text();
        if (auto *label = qobject_cast<QLabel *>(component))
            return label->text();
        // Any other widget is taken as a tab page. Its parent is the tab widget's inner
        // QStackedWidget, whose parent is the QTabWidget, so the caption is the tab text at the
        // page's index.
        if (auto *page = qobject_cast<QWidget *>(component)) {
            auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
            if (auto *pages = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
                return pages->tabText(pages->indexOf(page));
        }
        // A marker that can never equal a key or a fixed text, so a component with nowhere to show
        // a caption lands in the failure list with a readable reason.
        return QStringLiteral("<no caption>");
    case TextProperty::Hint:
        if (auto *action = qobject_cast<QAction *>(component))
            return action->toolTip();
        // Hint rows name only actions and widgets. Anything that is not an action is cast to
        // QWidget without a check.
        return static_cast<QWidget *>(component)->toolTip();
    case TextProperty::FirstItem:
        // Only the first entry of a combo box is compared. itemText(0) gives an empty string when
        // the box has no items.
        return static_cast<QComboBox *>(component)->itemText(0);
    case TextProperty::ColumnTitle: {
        auto *grid = qobject_cast<DataGrid *>(component);
        // The column titles come from the dataset's fields, so a grid with no dataset has nothing
        // to compare and reports a marker instead.
        if (!grid || !grid->dataset())
            return QStringLiteral("<no dataset>");
        // row.field names the dataset field. Its index is the model column whose horizontal header
        // carries the shown title.
        const int column = grid->dataset()->fieldIndex(QString::fromLatin1(row.field));
        return grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    case TextProperty::HintList: {
        // Collects the tooltips of the component's direct child buttons in child order, so the
        // result can be compared with a comma-separated key text. For example, hints "a", "b", "",
        // "" become "a,b".
        QStringList hints;
        for (auto *button :
            component->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
            hints << button->toolTip();
        // Buttons past the end of the list keep their own hints, which are empty here.
        while (!hints.isEmpty() && hints.constLast().isEmpty())
            hints.removeLast();
        return hints.join(u',');
    }
    }
    // Reached only for a property value that the switch does not list.
    return {};
}

QString expectedText(const MainWindowText &row)
{
    // A row carries either a key or a fixed text. Once every key is mapped to itself, the key is
    // exactly what the component should show.
    return row.key ? QString::fromLatin1(row.key) : QString::fromLatin1(row.fixedText);
}

// The language files shipped under linguagens beside the test binary. Each becomes one data row of
// the two file-based tests.
const char *const languageFiles[] = { "portugues_brasil.dat", "ingles.dat", "espanhol.dat",
    "alemao.dat", "russo.dat", "frances.dat", "italiano.dat", "japones.dat", "chines.dat" };

} // namespace

void TestMainWindowTexts::init()
{
    // Each test writes the one language file it needs.
    m_program.setUp(ProgramFixture::LanguageFiles::None);
    // Resets the process-wide format settings, since month and day names applied by an earlier
    // start-up would otherwise carry over.
    formatSettings() = FormatSettings();
}

void TestMainWindowTexts::cleanup()
{
    // The window goes first, before the fixture removes the files and settings that were in place
    // while it ran.
    m_window.reset();
    m_program.tearDown();
}

// Starts the program with one language file, "ingles.dat", holding the given lines; the
// template's saved language is English, so start-up switches to it.
void TestMainWindowTexts::startWithLanguageFile(const QString &content)
{
    QFile file(programFile(QStringLiteral("linguagens/ingles.dat")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
    file.close();
    // Start-up is when the language file is read, so the file must be written before this step. A
    // failed step ends the helper through FIXTURE_STEP.
    FIXTURE_STEP(ProgramFixture::runSplash());
    m_window = std::make_unique<TfrmInicial>();
    // If start-up asked the program to end, there is no usable window to check.
    QVERIFY(!m_window->endRequested());
    // The English item being checked shows that start-up switched to the written ingles.dat rather
    // than keeping another language.
    QVERIFY(m_window->mIngles->isChecked());
}

void TestMainWindowTexts::everyMappedComponentShowsItsKey()
{
    // Builds a file of "key=key" lines, so every mapped component must show its own key and any
    // mix-up between two keys shows at once.
    QString content;
    for (const MainWindowText &row : mainWindowTexts()) {
        if (row.key)
            content += QString::fromLatin1(row.key) + u'=' + QString::fromLatin1(row.key) + u'\n';
    }
    startWithLanguageFile(content);

    QStringList wrong;
    int checked = 0;
    for (const MainWindowText &row : mainWindowTexts()) {
        // findChildren matches every object with that name, so a name used twice is checked each
        // time. A name with no object adds nothing here, which is why
        // frameComponentsOfTheTableExist exists.
        const auto components
            = m_window->findChildren<QObject *>(QString::fromLatin1(row.objectName));
        for (QObject *component : components) {
            ++checked;
            const QString shown = shownText(component, row);
            if (shown != expectedText(row))
                wrong << QStringLiteral("%1: '%2' instead of '%3'")
                             .arg(QLatin1String(row.objectName), shown, expectedText(row));
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u"; ")));
    // A floor on the number of comparisons, so a table or a lookup that finds almost nothing
    // cannot pass without checking.
    QVERIFY(checked > 100);
}

// The components the frame builds itself must all be there, or the check above would pass
// over a missing one without notice.
void TestMainWindowTexts::frameComponentsOfTheTableExist()
{
    // One line is enough, because this test looks only at which objects exist, not at what they
    // show.
    startWithLanguageFile(QStringLiteral("gerenciar=Connections\n"));
    // Names of the components the frame builds itself. A table row whose name matches this pattern
    // but finds no child object is reported as missing.
    const QRegularExpression frameOwned(QStringLiteral(
        "^(bt(ConDesc|Script|N\\w+)|MenuItem(1|17|259|258|26[1-7]|86|256|257|27|26|32|3[456]|3|"
        "16|25[345]|81|19|20|4|8|11|12|82|14)|m(Portugues|Ingles|Chines|Alemao|Russo|"
        "Espanhol|Frances|Italiano|Japones)|SpeedButton4\\d?|Label1[1-7]|AbaInicio|"
        "lbStatusInicial)$"));
    QStringList missing;
    for (const MainWindowText &row : mainWindowTexts()) {
        const QString name = QString::fromLatin1(row.objectName);
        if (frameOwned.match(name).hasMatch() && !m_window->findChild<QObject *>(name))
            missing << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
}

void TestMainWindowTexts::fixedCaptionsStayInEveryLanguage_data()
{
    // One data row per shipped language file, named after the file.
    QTest::addColumn<QString>("fileName");
    for (const char *name : languageFiles)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindowTexts::fixedCaptionsStayInEveryLanguage()
{
    QFETCH(QString, fileName);
    // Uses the real language file shipped with the build and writes it as ingles.dat, so start-up
    // loads that file's texts.
    const QString source = QCoreApplication::applicationDirPath() + u"/linguagens/"_qs + fileName;
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    startWithLanguageFile(QString::fromUtf8(file.readAll()));

    auto *grid = m_window->findChild<DataGrid *>(QStringLiteral("GridConexoes"));
    QVERIFY(grid && grid->dataset());
    // The host and charset column titles are fixed. Whatever the language, they must read Host and
    // CharSet.
    for (const char *field : { "host", "charset" }) {
        const int column = grid->dataset()->fieldIndex(QString::fromLatin1(field));
        QVERIFY(column >= 0);
        QCOMPARE(grid->model()->headerData(column, Qt::Horizontal).toString(),
            QString::fromLatin1(field) == u"host" ? u"Host"_qs : u"CharSet"_qs);
    }
    const int nameColumn = grid->dataset()->fieldIndex(u"nome");
    // The name column, by contrast, must follow the gcon_nome key of the loaded file.
    QCOMPARE(grid->model()->headerData(nameColumn, Qt::Horizontal).toString(), textOf("gcon_nome"));
    // The table's definition page, where the structure panel has it.
    if (QWidget *page = m_window->findChild<QWidget *>(QStringLiteral("TabSheet8"))) {
        auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
        auto *pages = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        QVERIFY(pages);
        // The DDL tab caption is fixed as well. This part is checked only when a TabSheet8 page
        // exists.
        QCOMPARE(pages->tabText(pages->indexOf(page)), QStringLiteral("DDL"));
    }
}

void TestMainWindowTexts::everyKeyHasATextInEveryLanguageFile_data()
{
    // Reuses the same nine file rows.
    fixedCaptionsStayInEveryLanguage_data();
}

void TestMainWindowTexts::everyKeyHasATextInEveryLanguageFile()
{
    QFETCH(QString, fileName);
    LanguageTexts language;
    // Loads the file directly into a LanguageTexts, without starting the program.
    QVERIFY(language.loadFromFile(
        QCoreApplication::applicationDirPath() + u"/linguagens/"_qs + fileName));
    QStringList missing;
    for (const MainWindowText &row : mainWindowTexts()) {
        // A text made only of blanks counts as missing, just like an absent key.
        if (row.key && language.value(QString::fromLatin1(row.key)).trimmed().isEmpty())
            missing << QString::fromLatin1(row.key);
    }
    // Several table rows can share one key, so each missing key is reported once.
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", ")));
    // The navigator takes one hint per button, in the navigator's order.
    QCOMPARE(commaTextList(language.value(u"bd_navegador")).size(), 10);
}

void TestMainWindowTexts::monthAndDayNamesFollowTheLists_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("longMonths"); // January .. December
    QTest::addColumn<QStringList>("longDays"); // Sunday .. Saturday

    const QStringList englishMonths = { u"January"_qs, u"February"_qs, u"March"_qs, u"April"_qs,
        u"May"_qs, u"June"_qs, u"July"_qs, u"August"_qs, u"September"_qs, u"October"_qs,
        u"November"_qs, u"December"_qs };
    const QStringList englishDays = { u"Sunday"_qs, u"Monday"_qs, u"Tuesday"_qs, u"Wednesday"_qs,
        u"Thursday"_qs, u"Friday"_qs, u"Saturday"_qs };
    const QStringList months = { u"m1"_qs, u"m2"_qs, u"m3"_qs, u"m4"_qs, u"m5"_qs, u"m6"_qs,
        u"m7"_qs, u"m8"_qs, u"m9"_qs, u"m10"_qs, u"m11"_qs, u"m12"_qs };

    // Entry 0 is skipped and entry n stands for month n, so m1 becomes January and m12 becomes
    // December.
    QTest::newRow("thirteen entries, the first empty")
        << u"meses_longo=,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12"_qs << months << englishDays;
    // The expected months for the next row are m2 to m12 for January to November, with December
    // keeping its English name.
    QStringList shortList = months;
    shortList.removeFirst();
    shortList << u"December"_qs;
    // Without the leading empty entry, the second entry becomes January.
    QTest::newRow("twelve entries leave December")
        << u"meses_longo=m0,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12"_qs << shortList << englishDays;
    // Entry 0 is skipped here too, so seven names fill Sunday to Saturday, and the months stay
    // English.
    QTest::newRow("eight day entries fill Sunday to Saturday")
        << u"dias_longo=,Su,Mo,Tu,We,Th,Fr,Sa"_qs << englishMonths
        << QStringList { u"Su"_qs, u"Mo"_qs, u"Tu"_qs, u"We"_qs, u"Th"_qs, u"Fr"_qs, u"Sa"_qs };
    QStringList quoted = englishMonths;
    quoted[0] = u"Month One"_qs;
    // A double-quoted entry keeps its inner space. A list that stops after January changes only
    // January.
    QTest::newRow("a quoted name keeps its space")
        << u"meses_longo=,\"Month One\""_qs << quoted << englishDays;
    QStringList split = englishMonths;
    split[0] = u"Month"_qs;
    split[1] = u"One"_qs;
    // Unquoted, the space separates entries, so "Month" becomes January and "One" becomes
    // February.
    QTest::newRow("an unquoted space splits the name")
        << u"meses_longo=,Month One"_qs << split << englishDays;
    // An empty value for either key leaves both lists at the names a default FormatSettings holds.
    QTest::newRow("an empty list changes nothing")
        << u"meses_longo=\ndias_longo="_qs << englishMonths << englishDays;
}

void TestMainWindowTexts::monthAndDayNamesFollowTheLists()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, longMonths);
    QFETCH(QStringList, longDays);

    // applyMonthAndDayNames reads the global Traducoes, so the texts are installed there only for
    // this call and removed straight after. That leaves no global state for the next row.
    Traducoes = std::make_unique<LanguageTexts>();
    Traducoes->setText(lines);
    // A fresh FormatSettings supplies the English names the rows expect for every entry the list
    // does not reach.
    FormatSettings settings;
    applyMonthAndDayNames(settings);
    Traducoes.reset();

    // Months run from 1 to 12 and days from 1 to 7, with Sunday first, hence the index minus one
    // into the expected lists.
    for (int month = 1; month <= 12; ++month)
        QCOMPARE(settings.longMonthName(month), longMonths[month - 1]);
    for (int day = 1; day <= 7; ++day)
        QCOMPARE(settings.longDayName(day), longDays[day - 1]);
}

QTEST_MAIN(TestMainWindowTexts)
#include "tst_mainwindow_texts.moc"
