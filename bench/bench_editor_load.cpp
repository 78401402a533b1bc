// Loads a generated SQL script of about 50 MB into an SQL editor set up for scripts, as
// opening a file in the script window does, and exports it as highlighted HTML.
// Prints the times and the peak memory, and last "ratio editor_load <ours/wc -l>".
//
// The server's own tools have nothing that loads a script for editing, and timing the mariadb
// client parsing the same file measures a different job; `wc -l` on the file (one pass over
// every byte looking for line breaks, the least any loader must do) is the baseline instead.
// Needs no server.

#include "BenchSupport.h"
#include "platform/editor/HtmlExporter.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 targetBytes = 50LL * 1024 * 1024;
constexpr int rounds = 3;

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

qint64 timeWordCount(const QString &fileName)
{
    QProcess wc;
    wc.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    wc.start(QStringLiteral("wc"), { QStringLiteral("-l"), fileName });
    if (!wc.waitForFinished(-1) || wc.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("bench.sql"));
    const qint64 size = writeScript(fileName);
    if (size < 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(fileName));
        return 1;
    }
    std::printf("script: %.1f MB\n", size / 1048576.0);

    SqlHighlighter settings;
    qint64 oursBest = -1;
    qint64 baseBest = -1;
    int lines = 0;
    for (int round = 0; round < rounds; ++round) {
        SqlEditor editor;
        editor.useScriptSettings();
        editor.setHighlighter(&settings);
        QElapsedTimer timer;
        timer.start();
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        editor.loadText(QString::fromUtf8(file.readAll()));
        const qint64 ours = timer.nsecsElapsed();
        lines = editor.lines();

        const qint64 base = timeWordCount(fileName);
        if (base < 0) {
            std::fprintf(stderr, "wc failed\n");
            return 1;
        }
        oursBest = oursBest < 0 ? ours : std::min(oursBest, ours);
        baseBest = baseBest < 0 ? base : std::min(baseBest, base);
        std::printf("round %d: editor %.0f ms, wc -l %.0f ms\n", round + 1, ours / 1e6, base / 1e6);
    }
    std::printf("lines loaded: %d\n", lines);
    std::printf("peak memory after loading: %lld KiB\n", Bench::peakRssKiB());

    {
        SqlEditor editor;
        editor.useScriptSettings();
        editor.setHighlighter(&settings);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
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

    std::printf("ratio editor_load %.2f\n", double(oursBest) / double(baseBest));
    return 0;
}
