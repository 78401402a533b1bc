#include "ScriptFiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

ScriptFileText readScriptFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScriptFileError(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ScriptFileError(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());

    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return { text, ScriptEncoding::Utf8 };
    return { QString::fromLatin1(bytes), ScriptEncoding::Latin1 };
}

void writeScriptFile(const QString &path, const QString &text, ScriptEncoding &encoding)
{
    QByteArray bytes;
    ScriptEncoding written = encoding;
    if (encoding == ScriptEncoding::Latin1) {
        const bool fits
            = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xff; });
        if (fits)
            bytes = text.toLatin1();
        else
            written = ScriptEncoding::Utf8;
    }
    if (written == ScriptEncoding::Utf8)
        bytes = text.toUtf8();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ScriptFileError(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    encoding = written;
}
