/*
 * Reads PDFs back for checks. pdftotext() runs the external tool, treating a missing tool, a
 * timeout or a non-zero exit as fatal. pdfText() builds that tool's arguments for one page or for
 * all pages. pdfPages() counts page objects directly in the file's bytes, without the tool.
 */
#include "PdfText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

QString pdftotext(const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty())
        qFatal("pdftotext (poppler-utils) is not installed");
    QProcess process;
    process.start(program, arguments);
    // Waits up to 120000 ms, which is two minutes.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("pdftotext failed: %s", process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString &path, int page)
{
    QStringList arguments { QStringLiteral("-layout") };
    // Passing the same page as both first (-f) and last (-l) page limits the output to that one
    // page. For example, page 3 gives "-f 3 -l 3".
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    // A "-" as the output file makes the tool write to standard output, which is then read back
    // here.
    return pdftotext(arguments << path << QStringLiteral("-"));
}

int pdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The character after "Page" must not be "s", so "/Type /Pages" tree nodes are skipped and
    // only leaf pages are counted. Latin-1 maps each byte to one character, so the binary content
    // decodes without loss.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}
