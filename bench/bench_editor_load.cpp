// Loads a generated SQL script of about 50 MB into an SQL editor set up for scripts, as
// opening a file in the script window does, and highlights it whole. Compares that, in
// alternating rounds, with a bare QScintilla editor with the stock SQL lexer loading and
// highlighting the same file, and prints the memory either editor holds relative to the
// file's size. Then times setting the text as changed and the HTML export. Needs no server.

#include "BenchSupport.h"
#include "platform/editor/HtmlExporter.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QTemporaryDir>
#include <QTextStream>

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
    Bench::Rounds rounds("bare QScintilla");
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
        return 1;
    std::printf("lines loaded: %d\n", lines);
    const double sizeKiB = double(size) / 1024.0;
    std::printf("memory held after loading: ours %.2fx the file, bare QScintilla %.2fx\n",
        Bench::median(ourHeld) / sizeKiB, Bench::median(bareHeld) / sizeKiB);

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

    rounds.printRatio("editor_load", Bench::asFastAsPeer);
    return 0;
}
