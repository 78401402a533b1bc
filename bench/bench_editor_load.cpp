// Loads a generated SQL script of about 50 MB into an SQL editor set up for scripts and
// highlights it whole. Compares that, in alternating rounds, with a bare QScintilla editor with
// the stock SQL lexer loading and highlighting the same file, and prints the memory either
// editor holds relative to the file's size. Then times setting the text as changed and the HTML
// export.
//
// Then the user's own path: File > Open in the script window of dumps of about 100 MB and
// 599 MB made of lines of about 1 MB each (as the server's dump tool writes its rows), with a
// 10 ms heartbeat on the UI thread. For each: how long after the click the progress window was
// first painted, the longest the event loop did not run during the open, and after it as the
// page is painted with the text, how long until the page showed whole, the open's time and what
// the page holds against the file. Then Page Down, with the longest the event loop did not run
// until the next page showed whole: a line's own layout, about a third of a second a megabyte
// in the editor control, is the least it can be.
// Arguments, when given, are the sizes in MB of the dumps to open, and only they are measured.
// Needs no server.

#include "BenchProgram.h"
#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/uDados.h"
#include "platform/editor/HtmlExporter.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"
#include "platform/ui/Dialogs.h"
#include "scripts/uScriptsFormMain.h"
#include "scripts/uScriptsSQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 targetBytes = 50LL * 1024 * 1024;

qint64 writeScript(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QTextStream out(&file);
    qint64 written = 0;
    for (int i = 0; written < targetBytes; ++i) {
        QString line;
        if (i % 1000 == 0)
            line = QStringLiteral("/* block %1 */\r\n").arg(i / 1000);
        line += QStringLiteral("INSERT INTO `bench_rows` (id, name, note) VALUES (%1, 'name %1', "
                               "'a note; with \\'quotes\\' -- and more text %1'); -- row %1\r\n")
                    .arg(i);
        out << line;
        written += line.size();
    }
    out.flush();
    return file.size();
}

QString readScript(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A dump of about `megabytes` MB whose lines hold about 1 MB each: one INSERT of many rows a
// line, accented letters in every row. Its size in bytes, or -1.
qint64 writeDump(const QString &fileName, qint64 megabytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const qint64 target = megabytes * 1024 * 1024;
    constexpr qint64 lineBytes = 997 * 1000;
    QByteArray line;
    line.reserve(lineBytes + 1024);
    qint64 row = 0;
    while (file.size() < target) {
        line = "INSERT INTO `bench_dump` VALUES ";
        while (line.size() < lineBytes) {
            ++row;
            line += '(' + QByteArray::number(row) + ",'it''s row " + QByteArray::number(row)
                + "','a\xc3\xa7\xc3\xa3o \\\\ " + QByteArray::number(row * 7919, 16).repeated(12)
                + "'," + QByteArray::number(row % 977) + ".25,'2024-01-01 00:00:00'),";
        }
        line.chop(1);
        line += ";\n";
        if (file.write(line) != line.size())
            return -1;
    }
    return file.size();
}

// Notes when any widget of the window with this object name is first painted while the display
// shows the window (painted before, nothing reaches the screen).
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QString &windowName)
        : m_windowName(windowName)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }

    void start()
    {
        m_clock.start();
        m_paintNs = -1;
    }
    // -1 when it was not painted.
    double ms() const { return m_paintNs < 0 ? -1 : m_paintNs / 1e6; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_paintNs < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (window->objectName() == m_windowName && window->windowHandle()
                && window->windowHandle()->isExposed())
                m_paintNs = m_clock.nsecsElapsed();
        }
        return false;
    }

private:
    QString m_windowName;
    QElapsedTimer m_clock;
    qint64 m_paintNs = -1;
};

// Runs the event loop until the window has painted nothing for `quietMs` (a minute at most), as
// the user looks at what was opened; how long after the start its last paint ended (as the next
// event came, within 50 ms).
double runEventLoopUntilPainted(QWidget *window, int quietMs)
{
    struct LastPaint : QObject
    {
        QWidget *window = nullptr;
        QElapsedTimer clock;
        qint64 lastNs = 0;
        bool painting = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (painting) {
                lastNs = clock.nsecsElapsed();
                painting = false;
            }
            if (event->type() == QEvent::Paint && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == window)
                painting = true;
            return false;
        }
    } lastPaint;
    lastPaint.window = window;
    lastPaint.clock.start();
    QCoreApplication::instance()->installEventFilter(&lastPaint);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        const qint64 now = lastPaint.clock.nsecsElapsed();
        if ((!lastPaint.painting && now - lastPaint.lastNs > qint64(quietMs) * 1000000)
            || now > 60000000000LL)
            loop.quit();
    });
    check.start(50);
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&lastPaint);
    return lastPaint.lastNs / 1e6;
}

// Runs the event loop for a while, as the user looks at what was opened.
void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct OpenFigures
{
    double paintMs = -1; // from the click to the progress window's first paint
    double longestMs = 0; // the longest the event loop did not run during the open
    double pagePaintMs = 0; // the longest it did not run after, as the page is painted
    double pageDoneMs = 0; // from the end of the open until the page was painted whole
    double openMs = 0; // from the click until the open ended
    qint64 heldKiB = 0; // what the page holds
    qint64 length = 0; // the editor's text, in bytes
    double pageDownMs = 0; // the longest the event loop did not run after Page Down
    double pageDownDoneMs = 0; // from Page Down until the next page was painted whole
};

// File > Open of the file in the script window, as a user does it; then the event loop runs
// long enough for the page to be painted with the text. The window is closed after.
OpenFigures openThroughWindow(const QString &fileName)
{
    OpenFigures figures;
    TfScriptSQL::showFromMainWindow(nullptr);
    auto *window = qobject_cast<TfScriptSQL *>(fScriptSQL.data());
    if (!window)
        return figures;
    // The user sees the window before choosing File > Open: its first paint is not the open's.
    runEventLoop(100);
    FirstPaint progressPaint(QStringLiteral("scriptLoadProgress"));
    Bench::MemoryProbe memory;
    memory.start();
    Bench::Heartbeat heartbeat;
    QElapsedTimer timer;
    timer.start();
    progressPaint.start();
    DialogSeamTesting::queueFileName(fileName);
    window->btedAbrirClick();
    figures.openMs = timer.nsecsElapsed() / 1e6;
    figures.longestMs = heartbeat.longestDelayMs();
    heartbeat.reset();
    figures.pageDoneMs = runEventLoopUntilPainted(window, 1000);
    figures.pagePaintMs = heartbeat.longestDelayMs();
    figures.paintMs = progressPaint.ms();
    figures.heldKiB = memory.heldKiB();
    if (TfScriptSQLPanel *panel = window->currentPanel()) {
        SqlEditor &editor = *panel->SynMemo1;
        figures.length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        heartbeat.reset();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor, &press);
        QCoreApplication::sendEvent(&editor, &release);
        figures.pageDownDoneMs = runEventLoopUntilPainted(window, 1000);
        figures.pageDownMs = heartbeat.longestDelayMs();
    }
    // The page is unchanged: the window closes without asking.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete fScriptSQL.data();
    PaineisScript.clear();
    return figures;
}

// The rounds of File > Open of a dump of that size, after a warm-up; false when one failed.
bool benchWindowOpen(const QTemporaryDir &folder, qint64 megabytes)
{
    const QString fileName = folder.filePath(QStringLiteral("dump%1.sql").arg(megabytes));
    const qint64 size = writeDump(fileName, megabytes);
    if (size < 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(fileName));
        return false;
    }
    const double sizeKiB = double(size) / 1024.0;
    std::printf("File > Open in the script window: a dump of %.1f MB in lines of about 1 MB\n",
        size / 1048576.0);
    std::fflush(stdout);
    std::vector<double> paint, longest, pagePaint, pageDone, open, held, pageDown, pageDownDone;
    constexpr int rounds = 3;
    for (int round = 0; round <= rounds; ++round) {
        const OpenFigures figures = openThroughWindow(fileName);
        if (figures.length != size) {
            std::fprintf(
                stderr, "the page holds %lld bytes of the file's %lld\n", figures.length, size);
            return false;
        }
        std::printf("%s %d: progress painted after %.0f ms, longest without the event loop "
                    "%.0f ms, open %.0f ms, the page holds %.2fx the file; then the page's first "
                    "paint %.0f ms without the event loop, the page painted whole after %.0f ms; "
                    "Page Down %.0f ms without the event loop, the next page whole after %.0f "
                    "ms\n",
            round ? "round" : "warm-up", round, figures.paintMs, figures.longestMs, figures.openMs,
            figures.heldKiB / sizeKiB, figures.pagePaintMs, figures.pageDoneMs, figures.pageDownMs,
            figures.pageDownDoneMs);
        std::fflush(stdout);
        if (round == 0)
            continue;
        paint.push_back(figures.paintMs);
        longest.push_back(figures.longestMs);
        pagePaint.push_back(figures.pagePaintMs);
        pageDone.push_back(figures.pageDoneMs);
        open.push_back(figures.openMs);
        held.push_back(figures.heldKiB / sizeKiB);
        pageDown.push_back(figures.pageDownMs);
        pageDownDone.push_back(figures.pageDownDoneMs);
    }
    std::printf("open %lld MB: progress painted after %.0f ms (goal 100 ms), longest without the "
                "event loop %.0f ms (goal 100 ms), open %.0f ms, held %.2fx the file (goal "
                "2.3x); the page's first paint then %.0f ms without the event loop (goal 100 ms), "
                "the page painted whole after %.0f ms\n",
        megabytes, Bench::median(paint), Bench::median(longest), Bench::median(open),
        Bench::median(held), Bench::median(pagePaint), Bench::median(pageDone));
    std::printf("Page Down in the %lld MB dump: %.0f ms without the event loop (a line's own "
                "layout at most), the next page painted whole after %.0f ms\n",
        megabytes, Bench::median(pageDown), Bench::median(pageDownDone));
    return true;
}

// The editor against a bare QScintilla editor, loading and highlighting the script.
bool benchEditor(const QString &fileName, SqlHighlighter &settings, Bench::Rounds &rounds)
{
    int lines = 0;
    std::vector<double> ourHeld;
    std::vector<double> bareHeld;
    const auto ours = [&]() -> qint64 {
        Bench::MemoryProbe memory;
        memory.start();
        qint64 ns = 0;
        {
            SqlEditor editor;
            editor.useScriptSettings();
            editor.setHighlighter(&settings);
            QElapsedTimer timer;
            timer.start();
            editor.loadText(readScript(fileName));
            editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
            ns = timer.nsecsElapsed();
            lines = editor.lines();
            ourHeld.push_back(double(memory.heldKiB()));
        }
        return ns;
    };
    const auto bare = [&]() -> qint64 {
        Bench::MemoryProbe memory;
        memory.start();
        qint64 ns = 0;
        {
            QsciScintilla editor;
            QsciLexerSQL lexer;
            editor.setLexer(&lexer);
            QElapsedTimer timer;
            timer.start();
            editor.setText(readScript(fileName));
            editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
            ns = timer.nsecsElapsed();
            bareHeld.push_back(double(memory.heldKiB()));
            editor.setLexer(nullptr);
        }
        return ns;
    };
    if (!rounds.run(ours, bare))
        return false;
    std::printf("lines loaded: %d\n", lines);
    const double sizeKiB = double(QFileInfo(fileName).size()) / 1024.0;
    std::printf("memory held after loading: ours %.2fx the file, bare QScintilla %.2fx\n",
        Bench::median(ourHeld) / sizeKiB, Bench::median(bareHeld) / sizeKiB);

    {
        SqlEditor editor;
        editor.useScriptSettings();
        editor.setHighlighter(&settings);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QString text = QString::fromUtf8(file.readAll());
        QElapsedTimer timer;
        timer.start();
        // Text put in by the program counts as changed: every line gets its marker.
        editor.setText(text);
        std::printf(
            "set as changed text (all lines marked): %.0f ms\n", timer.nsecsElapsed() / 1e6);
        timer.restart();
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        std::printf("highlighting the whole text: %.0f ms\n", timer.nsecsElapsed() / 1e6);
        timer.restart();
        const qsizetype htmlSize = HtmlExporter(editor).toHtmlUtf8().size();
        std::printf(
            "HTML export: %.0f ms, %.1f MB\n", timer.nsecsElapsed() / 1e6, htmlSize / 1048576.0);
        std::printf("peak memory: %lld KiB\n", Bench::peakRssKiB());
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    QList<qint64> openSizes;
    for (int i = 1; i < argc; ++i)
        openSizes << QByteArray(argv[i]).toLongLong();
    const bool openOnly = !openSizes.isEmpty();
    if (!openOnly)
        openSizes = { 100, 599 };

    QTemporaryDir folder;
    Bench::Rounds rounds("bare QScintilla");
    if (!openOnly) {
        const QString fileName = folder.filePath(QStringLiteral("bench.sql"));
        const qint64 size = writeScript(fileName);
        if (size < 0) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(fileName));
            return 1;
        }
        std::printf("script: %.1f MB\n", size / 1048576.0);
        SqlHighlighter settings;
        if (!benchEditor(fileName, settings, rounds))
            return 1;
    }

    // The window as the program shows it: its texts, the data module's highlighter, and every
    // box or dialog answered here.
    if (!Bench::startProgramServices())
        return 1;
    {
        const DialogSeamTesting::Scope seam;
        for (const qint64 megabytes : openSizes) {
            if (!benchWindowOpen(folder, megabytes))
                return 1;
        }
    }
    dm.reset();

    if (!openOnly)
        rounds.printRatio("editor_load", Bench::asFastAsPeer);
    return 0;
}
