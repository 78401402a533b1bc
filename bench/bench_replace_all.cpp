// Replace all as a user makes it on a generated SQL script of about 50 MB with 366,340
// occurrences, against `sed -i` making the same replacements in a copy of the same file.
// Our side takes the user's path: the script window, File > Open of the script into a page
// (not timed), the caret at the start, Search > Replace... (the toolbar button), the texts
// typed into the dialog, the direction turned down there, then Replace all, the box telling
// the count answered. Timed from the click to the box's answer, with a 10 ms heartbeat on the
// UI thread for the longest the window went without its event loop, the time until the
// progress window was first painted, and what the replace adds to the process's memory at its
// peak, against the file's size. The undo that follows (one step) is timed apart, with its
// longest freeze, and must give the file's text back; then the caret goes to the start again
// and Replace all is clicked once more, timed as the first: a text that went through a
// replace and its undo carries a change marker on every line it went over.
//
// Prints each round, the longest freezes of the worst round with when they began, the medians
// beside their goals, last "ratio replace_all <median of the rounds' ours / sed>" with the
// goal of the ratio and that of the longest freeze (of the replace, its undo and the replace
// repeated), each pass or miss. The first (warm-up) round also checks that the editor's text
// is sed's output to the byte, after the first replace and after the repeated one.
//
// An optional argument gives the number of occurrences (one per line), for a quick run on a
// smaller script. Runs offscreen unless QT_QPA_PLATFORM says otherwise (xcb on an Xvfb
// display shows the window's real painting). Needs no server.

#include "BenchProgram.h"
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const QString searched = QStringLiteral("bench_rows");
const QString replacement = QStringLiteral("bench_items");

// The goals, for 2 cores.
constexpr double goalRatio = 3.0; // against sed -i
constexpr double goalFreezeMs = 100;
constexpr double goalFirstPaintMs = 100;
constexpr double goalAddedTimesFile = 2.0;

// One occurrence per line, the lines padded so that 366,340 of them make about 50 MB.
qint64 writeScript(const QString &fileName, int occurrences)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    for (int i = 0; i < occurrences; ++i) {
        QByteArray line = QStringLiteral("INSERT INTO `%1` (id, name, note) VALUES (%2, 'name %2', "
                                         "'a note; with \\'quotes\\' -- and more text')")
                              .arg(searched)
                              .arg(i)
                              .toUtf8();
        line += ';';
        line += QByteArray(qMax<qsizetype>(0, 141 - line.size()), ' ');
        line += "\r\n";
        file.write(line);
    }
    return file.size();
}

// The 10 ms heartbeat's gaps longer than 50 ms, each with when it began (ms since start).
class GapLog
{
public:
    GapLog()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(Bench::Heartbeat::intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const double gapMs = double(now - m_lastNs) / 1e6 - Bench::Heartbeat::intervalMs;
        if (gapMs > 50)
            m_gaps.push_back({ double(m_lastNs) / 1e6, gapMs });
        m_lastNs = now;
    }
    struct Gap
    {
        double atMs;
        double ms;
    };
    std::vector<Gap> gaps()
    {
        tick();
        return m_gaps;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    std::vector<Gap> m_gaps;
};

// The first paint of the progress window (or of a widget in it), in ms since start().
class FirstPaint : public QObject
{
public:
    void start()
    {
        m_clock.start();
        m_ms = -1;
    }
    double ms() const { return m_ms; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_ms < 0 && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window()->objectName() == u"replaceAllProgress")
            m_ms = double(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QElapsedTimer m_clock;
    double m_ms = -1;
};

// What one click of Replace all cost.
struct Replace
{
    qint64 ns = -1;
    double freezeMs = 0;
    double firstPaintMs = -1;
    qint64 addedKiB = 0;
    std::vector<GapLog::Gap> gaps;
};

struct Round
{
    Replace first;
    double undoMs = 0;
    double undoFreezeMs = 0;
    Replace repeated; // after the undo
};

template<typename T> T *child(QObject &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        std::fprintf(stderr, "no %s\n", name);
    return found;
}

// Until the window is idle again after what came before.
void settle()
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Clicks Replace all, the box telling the count answered, and checks the text: as long as the
// file's `length` with every occurrence replaced, and `sedOutput` when given.
Replace clickReplaceAll(
    QPushButton &all, SqlEditor &editor, long length, int occurrences, const QByteArray &sedOutput)
{
    Replace replace;
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    DialogSeamTesting::clearShown();
    DialogSeamTesting::queueButton(QMessageBox::Ok);
    Bench::MemoryProbe memory;
    memory.start();
    Bench::Heartbeat heartbeat;
    GapLog gaps;
    paint.start();
    QElapsedTimer timer;
    timer.start();
    all.click();
    // The repaint that follows belongs to it.
    QCoreApplication::processEvents();
    replace.ns = timer.nsecsElapsed();
    replace.freezeMs = heartbeat.longestDelayMs();
    replace.gaps = gaps.gaps();
    replace.addedKiB = memory.peakKiB();
    replace.firstPaintMs = paint.ms();
    qApp->removeEventFilter(&paint);

    const auto shown = DialogSeamTesting::shown();
    const QString expected = QString::number(occurrences);
    if (shown.isEmpty() || !shown.last().text.contains(expected)) {
        std::fprintf(stderr, "the box did not tell %d replaced\n", occurrences);
        replace.ns = -1;
    }
    const long grown = length + long(occurrences) * (replacement.size() - searched.size());
    if (editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) != grown) {
        std::fprintf(stderr, "the text is not as long as it should be\n");
        replace.ns = -1;
    }
    if (!sedOutput.isEmpty()) {
        const char *text = reinterpret_cast<const char *>(
            editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        if (QByteArrayView(text, grown) != QByteArrayView(sedOutput)) {
            std::fprintf(stderr, "the text differs from sed's\n");
            replace.ns = -1;
        }
    }
    return replace;
}

// One replace through the window, its undo and the replace again; `sedOutput` non-empty: the
// text must be that after each replace.
Round replaceThroughWindow(const QString &file, int occurrences, const QByteArray &sedOutput)
{
    Round round;
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window)
        return round;
    QCoreApplication::processEvents();
    DialogSeamTesting::queueFileName(file);
    window->btedAbrirClick();
    SqlEditor &editor = *window->currentPanel()->SynMemo1;
    const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    editor.setCursorPosition(0, 0);
    settle();

    auto *open = child<QToolButton>(*window, "btedSubstituir");
    if (!open)
        return round;
    open->click();
    auto *dialog = child<FindReplaceDialog>(*window, "ReplaceDialog1");
    if (!dialog)
        return round;
    auto *find = child<QLineEdit>(*dialog, "findText");
    auto *with = child<QLineEdit>(*dialog, "replaceText");
    auto *down = child<QRadioButton>(*dialog, "directionDown");
    auto *all = child<QPushButton>(*dialog, "replaceAll");
    if (!find || !with || !down || !all)
        return round;
    find->setText(searched);
    with->setText(replacement);
    down->click();
    QCoreApplication::processEvents();

    round.first = clickReplaceAll(*all, editor, length, occurrences, sedOutput);

    Bench::Heartbeat undoHeartbeat;
    QElapsedTimer timer;
    timer.start();
    editor.undo();
    QCoreApplication::processEvents();
    round.undoMs = double(timer.nsecsElapsed()) / 1e6;
    round.undoFreezeMs = undoHeartbeat.longestDelayMs();
    if (editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) != length || editor.isModified()) {
        std::fprintf(stderr, "one undo did not give the file's text back\n");
        round.first.ns = -1;
    }

    editor.setCursorPosition(0, 0);
    settle();
    round.repeated = clickReplaceAll(*all, editor, length, occurrences, sedOutput);

    dialog->close();
    // The page's tab still shows it changed: the text is not kept.
    DialogSeamTesting::queueButton(QMessageBox::No);
    window->close();
    DialogSeamTesting::reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete fScriptSQL.data();
    PaineisScript.clear();
    return round;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const int occurrences = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 366340;
    if (!Bench::startProgramServices())
        return 1;
    const DialogSeamTesting::Scope seam;
    TipoBanco = QStringLiteral("mysql");

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("bench.sql"));
    const qint64 size = writeScript(fileName, occurrences);
    if (size < 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(fileName));
        return 1;
    }
    std::printf("script: %.1f MB, %d occurrences, platform %s\n", size / 1048576.0, occurrences,
        qPrintable(QGuiApplication::platformName()));
    const QString sedFile = folder.filePath(QStringLiteral("sed.sql"));
    const auto sed = [&]() -> qint64 {
        QFile::remove(sedFile);
        if (!QFile::copy(fileName, sedFile))
            return -1;
        return Bench::runProgram(
            { QStringLiteral("sed"), QStringLiteral("-i"), QStringLiteral("-e"),
                QStringLiteral("s/%1/%2/g").arg(searched, replacement), sedFile },
            {})
            .ns;
    };
    if (sed() < 0)
        return 1;
    QByteArray sedOutput;
    {
        QFile output(sedFile);
        if (!output.open(QIODevice::ReadOnly))
            return 1;
        sedOutput = output.readAll();
    }

    std::vector<Round> rounds;
    bool warmUp = true;
    const auto ours = [&]() -> qint64 {
        const Round round = replaceThroughWindow(
            fileName, occurrences, warmUp ? std::exchange(sedOutput, {}) : QByteArray());
        if (round.first.ns < 0 || round.repeated.ns < 0)
            return -1;
        std::printf("  longest freeze %.0f ms, progress window first painted %s%.0f ms, "
                    "adds %.2fx the file at its peak, undo %.0f ms (longest freeze %.0f ms), "
                    "again after the undo %.0f ms (longest freeze %.0f ms)\n",
            round.first.freezeMs, round.first.firstPaintMs < 0 ? "never " : "at ",
            round.first.firstPaintMs, double(round.first.addedKiB) * 1024 / double(size),
            round.undoMs, round.undoFreezeMs, round.repeated.ns / 1e6, round.repeated.freezeMs);
        if (!warmUp)
            rounds.push_back(round);
        warmUp = false;
        return round.first.ns;
    };
    Bench::Rounds timing("sed -i");
    if (!timing.run(ours, sed))
        return 1;

    std::vector<double> freezes, paints, added, undos, undoFreezes, repeats, repeatFreezes;
    const Replace *worst = &rounds.front().first;
    for (const Round &round : rounds) {
        freezes.push_back(round.first.freezeMs);
        paints.push_back(round.first.firstPaintMs < 0 ? 1e9 : round.first.firstPaintMs);
        added.push_back(double(round.first.addedKiB) * 1024 / double(size));
        undos.push_back(round.undoMs);
        undoFreezes.push_back(round.undoFreezeMs);
        repeats.push_back(round.repeated.ns / 1e6);
        repeatFreezes.push_back(round.repeated.freezeMs);
        for (const Replace *replace : { &round.first, &round.repeated }) {
            if (replace->freezeMs > worst->freezeMs)
                worst = replace;
        }
    }
    std::printf("the worst replace's freezes over 50 ms (from the click):");
    for (const GapLog::Gap &gap : worst->gaps)
        std::printf(" %.0f ms at %.0f;", gap.ms, gap.atMs);
    std::printf("\n");
    const Bench::Goal freezeGoal { goalFreezeMs, " ms" };
    std::printf("longest freeze: median %.0f ms (%s)\n", Bench::median(freezes),
        qPrintable(freezeGoal.text(Bench::median(freezes))));
    std::printf("progress window first painted: median %.0f ms after the click (goal <= %.0f "
                "ms)\n",
        Bench::median(paints), goalFirstPaintMs);
    std::printf("memory added at the peak: median %.2fx the file (goal <= %.1fx)\n",
        Bench::median(added), goalAddedTimesFile);
    std::printf("undo of the replace: median %.0f ms, its longest freeze median %.0f ms (%s)\n",
        Bench::median(undos), Bench::median(undoFreezes),
        qPrintable(freezeGoal.text(Bench::median(undoFreezes))));
    std::printf("replace again after the undo: median %.0f ms, its longest freeze median %.0f ms "
                "(%s)\n",
        Bench::median(repeats), Bench::median(repeatFreezes),
        qPrintable(freezeGoal.text(Bench::median(repeatFreezes))));
    // The last line misses when any of the three freezes misses, not only the ratio.
    const double longestFreeze = std::max(
        { Bench::median(freezes), Bench::median(undoFreezes), Bench::median(repeatFreezes) });
    const Bench::Goal longestFreezeGoal { .limit = goalFreezeMs, .unit = " ms", .of = "freeze" };
    timing.printRatio("replace_all",
        Bench::Goal { goalRatio }.text(timing.medianRatio()) + QStringLiteral("; ")
            + longestFreezeGoal.text(longestFreeze));
    return 0;
}
