#include "ScriptCharset.h"

#include <QStringEncoder>

#include <algorithm>

namespace {

// The name the system's converters know a MariaDB character set by, where it differs. The
// server's latin1 is the Windows code page 1252 (0x80 is the euro sign), not ISO 8859-1.
const char *converterName(const QString &charset)
{
    static const struct
    {
        const char *mariadb;
        const char *converter;
    } names[] = {
        { "latin1", "windows-1252" },
        { "latin2", "ISO-8859-2" },
        { "latin5", "ISO-8859-9" },
        { "latin7", "ISO-8859-13" },
        { "greek", "ISO-8859-7" },
        { "hebrew", "ISO-8859-8" },
        { "cp1250", "windows-1250" },
        { "cp1251", "windows-1251" },
        { "cp1256", "windows-1256" },
        { "cp1257", "windows-1257" },
        { "cp850", "IBM850" },
        { "cp852", "IBM852" },
        { "cp866", "IBM866" },
        { "koi8r", "KOI8-R" },
        { "koi8u", "KOI8-U" },
        { "macroman", "macintosh" },
        { "tis620", "TIS-620" },
        { "sjis", "Shift_JIS" },
        { "cp932", "windows-31j" },
        { "ujis", "EUC-JP" },
        { "eucjpms", "EUC-JP" },
        { "gbk", "GBK" },
        { "gb2312", "GB2312" },
        { "big5", "Big5" },
        { "euckr", "EUC-KR" },
        { "ascii", "US-ASCII" },
    };
    for (const auto &name : names) {
        if (charset.compare(QLatin1String(name.mariadb), Qt::CaseInsensitive) == 0)
            return name.converter;
    }
    return nullptr;
}

bool isUtf8(const QString &charset)
{
    return charset.isEmpty() || charset.startsWith(u"utf8", Qt::CaseInsensitive)
        || charset.compare(u"binary", Qt::CaseInsensitive) == 0;
}

bool beyondLatin1(QChar c)
{
    return c.unicode() > 0xff;
}

} // namespace

QByteArray encodeInCharset(QStringView text, const QString &charset)
{
    if (isUtf8(charset))
        return text.toUtf8();
    const char *name = converterName(charset);
    const QByteArray own = charset.toLatin1();
    QStringEncoder encoder(name ? name : own.constData());
    if (!encoder.isValid())
        return text.toUtf8();
    QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError())
        return bytes;
    // A character the set has no code for becomes "?", as the server writes it when it
    // converts such a character itself.
    bytes.clear();
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        QStringEncoder one(name ? name : own.constData(), QStringConverter::Flag::Stateless);
        const QByteArray character = one.encode(text.sliced(at, length));
        bytes += one.hasError() ? QByteArray("?") : character;
        at += length;
    }
    return bytes;
}

QByteArray encodeScriptStatement(
    QStringView text, ScriptSourceEncoding source, const QString &charsetInForce)
{
    switch (source) {
    case ScriptSourceEncoding::Utf8:
        return text.toUtf8();
    case ScriptSourceEncoding::Latin1:
        break;
    case ScriptSourceEncoding::None:
        return encodeInCharset(text, charsetInForce);
    }
    if (std::none_of(text.begin(), text.end(), beyondLatin1))
        return text.toLatin1();
    // The file's bytes where they are, what was typed beyond them in the set in force.
    QByteArray bytes;
    bytes.reserve(text.size() + 16);
    for (qsizetype start = 0; start < text.size();) {
        const bool typed = beyondLatin1(text.at(start));
        qsizetype end = start + 1;
        while (end < text.size() && beyondLatin1(text.at(end)) == typed)
            ++end;
        const QStringView run = text.sliced(start, end - start);
        bytes += typed ? encodeInCharset(run, charsetInForce) : run.toLatin1();
        start = end;
    }
    return bytes;
}
