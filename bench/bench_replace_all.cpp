// Replace all in a generated SQL script of about 50 MB with 366,340 occurrences, in an SQL
// editor set up for scripts as the script window's is, against `sed` making the same
// replacements in the same file. Our side takes the replace dialog's own path: the dialog as
// the script window opens it (entire scope hidden), the user turning the direction down with
// the caret at the start, then Replace all. After a warm-up, alternating rounds time both; prints
// each round, then the CPU times of both sides (the wall times suffer most from a loaded
// machine), the times of the undo and the redo that follow, and the memory figures against the
// file's size; last "ratio replace_all <median of the rounds' ours / sed>".
//
// An optional argument gives the number of occurrences (one per line), for a quick run on a
// smaller script. Needs no server.

#include "BenchSupport.h"
#include "core/EditorCommands.h"
#include "platform/editor/FindReplaceDialog.h"
#include "platform/editor/SqlEditor.h"
#include "platform/editor/SqlHighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace {

const QString searched = QStringLiteral("bench_rows");
const QString replacement = QStringLiteral("bench_items");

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

qint64 timeSed(const QString &fileName, const QString &output)
{
    QProcess sed;
    sed.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    sed.start(QStringLiteral("sed"),
        { QStringLiteral("-e"), QStringLiteral("s/%1/%2/g").arg(searched, replacement), fileName });
    if (!sed.waitForFinished(-1) || sed.exitStatus() != QProcess::NormalExit || sed.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed();
}

// The CPU time the calling thread has used so far, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The CPU time of the children waited for so far, in nanoseconds.
qint64 childrenCpuNs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ns = [](const timeval &time) {
        return qint64(time.tv_sec) * 1000000000 + qint64(time.tv_usec) * 1000;
    };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
    const int occurrences = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 366340;

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("bench.sql"));
    const qint64 size = writeScript(fileName, occurrences);
    if (size < 0) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(fileName));
        return 1;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    std::printf("script: %.1f MB, %d occurrences\n", size / 1048576.0, occurrences);

    SqlHighlighter settings;
    FindReplaceDialog dialog(FindReplaceDialog::Kind::Replace);
    FindReplaceDialog other(FindReplaceDialog::Kind::Find);
    openSearchDialog(dialog, other);
    dialog.setOptions(dialog.options() | FindReplaceDialog::Down | FindReplaceDialog::MatchCase);
    dialog.setFindText(searched);
    dialog.setReplaceText(replacement);
    std::vector<double> oursCpu;
    std::vector<double> sedCpu;
    std::vector<double> undoMs;
    std::vector<double> redoMs;
    std::vector<double> editorKiB;
    std::vector<double> peakKiB;
    std::vector<double> processPeakKiB;
    // Our side: a fresh editor with the script loaded (not timed), then replace all and the
    // repaint that follows it. The memory figures are the loaded editor's, what the replace
    // adds to it at its peak, and the whole process's peak while it runs. The undo that
    // follows is timed apart.
    const auto ours = [&]() -> qint64 {
        SqlEditor editor;
        editor.useScriptSettings();
        editor.setHighlighter(&settings);
        editor.resize(800, 600);
        editor.show();
        Bench::MemoryProbe loading;
        loading.start();
        editor.loadText(QString::fromUtf8(bytes));
        QCoreApplication::processEvents();
        editorKiB.push_back(double(loading.heldKiB()));
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);

        Bench::MemoryProbe memory;
        memory.start();
        const qint64 cpu = threadCpuNs();
        QElapsedTimer timer;
        timer.start();
        editor.setCursorPosition(0, 0);
        const int replaced = replaceFromDialog(editor, dialog, true);
        QCoreApplication::processEvents(); // the repaint that follows belongs to it
        const qint64 ns = timer.nsecsElapsed();
        oursCpu.push_back(double(threadCpuNs() - cpu));
        peakKiB.push_back(double(memory.peakKiB()));
        processPeakKiB.push_back(double(Bench::peakRssKiB()));
        if (replaced != occurrences) {
            std::fprintf(stderr, "replaced %d of %d\n", replaced, occurrences);
            return -1;
        }
        timer.restart();
        editor.undo();
        QCoreApplication::processEvents();
        undoMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) != length) {
            std::fprintf(stderr, "undo did not restore the text\n");
            return -1;
        }
        timer.restart();
        editor.redo();
        QCoreApplication::processEvents();
        redoMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)
            != length + occurrences * (replacement.size() - searched.size())) {
            std::fprintf(stderr, "redo did not replace again\n");
            return -1;
        }
        return ns;
    };
    const auto sed = [&]() -> qint64 {
        const qint64 cpu = childrenCpuNs();
        const qint64 ns = timeSed(fileName, folder.filePath(QStringLiteral("sed.sql")));
        sedCpu.push_back(double(childrenCpuNs() - cpu));
        if (ns < 0)
            std::fprintf(stderr, "sed failed\n");
        return ns;
    };
    Bench::Rounds rounds("sed");
    if (!rounds.run(ours, sed))
        return 1;
    const double fileKiB = double(size) / 1024;
    std::printf("cpu time: ours %.1f ms, sed %.1f ms, ratio %.2f\n", Bench::median(oursCpu) / 1e6,
        Bench::median(sedCpu) / 1e6, Bench::median(oursCpu) / qMax(1.0, Bench::median(sedCpu)));
    std::printf("undo of the replace: %.1f ms, its redo: %.1f ms (each in the time of the "
                "replace or less)\n",
        Bench::median(undoMs), Bench::median(redoMs));
    const Bench::Goal addedGoal { 2, "x" };
    std::printf("memory: the loaded editor holds %.1fx the file; the replace adds %.1fx the file "
                "at its peak (%s); the process peaks at %.1fx the file\n",
        Bench::median(editorKiB) / fileKiB, Bench::median(peakKiB) / fileKiB,
        qPrintable(addedGoal.text(Bench::median(peakKiB) / fileKiB)),
        Bench::median(processPeakKiB) / fileKiB);
    rounds.printRatio("replace_all", 3.0);
    return 0;
}
