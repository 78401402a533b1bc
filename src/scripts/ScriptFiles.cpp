#include "ScriptFiles.h"

#include <QSaveFile>
#include <QStringConverter>
#include <QStringEncoder>

#include <algorithm>

namespace {

// Where a character that the bytes end in begins, when they end before it does; else the
// size. Bytes that cannot start a character are left for the decoder to refuse.
qsizetype wholeCharactersEnd(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xc0) == 0x80)
            continue; // a continuation byte: the character starts further back
        const int length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

ScriptFileReader::ScriptFileReader(const QString &path, qint64 pieceBytes)
    : m_file(path)
    , m_pieceBytes(qMax<qint64>(pieceBytes, 4))
{
    if (!m_file.open(QIODevice::ReadOnly))
        fail();
    m_size = m_file.size();
}

void ScriptFileReader::fail() const
{
    throw ScriptFileError(
        QStringLiteral("%1: %2").arg(m_file.fileName(), m_file.errorString()).toStdString());
}

ScriptFileReader::Step ScriptFileReader::next(QByteArray &utf8)
{
    for (;;) {
        QByteArray bytes = m_file.read(m_pieceBytes);
        if (m_file.error() != QFileDevice::NoError)
            fail();
        const bool first = m_position == 0;
        m_position += bytes.size();
        if (m_encoding == ScriptEncoding::Latin1) {
            if (bytes.isEmpty())
                return Step::End;
            utf8 = QString::fromLatin1(bytes).toUtf8();
            return Step::Text;
        }
        if (bytes.isEmpty() && m_pending.isEmpty())
            return Step::End;

        // A piece ends after its last whole character; the rest starts the next piece.
        bool valid = !bytes.isEmpty(); // the file ended inside a character
        if (valid) {
            bytes.prepend(m_pending);
            const qsizetype end = wholeCharactersEnd(bytes);
            m_pending = bytes.mid(end);
            bytes.truncate(end);
            const QByteArrayView piece(bytes);
            m_checked.resize(m_check.requiredSpace(piece.size()));
            m_check.appendToBuffer(m_checked.data(), piece);
            valid = !m_check.hasError();
        }
        if (!valid) {
            m_encoding = ScriptEncoding::Latin1;
            m_pending.clear();
            m_checked = QString();
            m_position = 0;
            if (!m_file.seek(0))
                fail();
            return Step::StartOver;
        }
        if (first && bytes.startsWith("\xef\xbb\xbf")) {
            bytes.remove(0, 3);
            m_encoding = ScriptEncoding::Utf8WithSignature;
        }
        if (bytes.isEmpty())
            continue;
        utf8 = std::move(bytes);
        return Step::Text;
    }
}

qint64 firstLineBeyondLatin1(QByteArrayView utf8)
{
    // Latin-1 holds the characters up to U+00FF: beyond ASCII, those that UTF-8 starts with
    // C2 or C3.
    const auto beyond = std::find_if(utf8.begin(), utf8.end(),
        [](char byte) { return static_cast<unsigned char>(byte) >= 0xc4; });
    if (beyond == utf8.end())
        return 0;
    return std::count(utf8.begin(), beyond, '\n') + 1;
}

void writeScriptFile(const QString &path, QByteArrayView utf8, ScriptEncoding encoding)
{
    if (encoding == ScriptEncoding::Latin1 && firstLineBeyondLatin1(utf8) > 0)
        throw ScriptFileError(QStringLiteral("%1: the text holds characters Latin-1 cannot hold")
                                  .arg(path)
                                  .toStdString());

    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok && encoding == ScriptEncoding::Utf8WithSignature)
        ok = file.write("\xef\xbb\xbf", 3) == 3;
    if (ok && encoding != ScriptEncoding::Latin1) {
        ok = file.write(utf8.data(), utf8.size()) == utf8.size();
    } else if (ok) {
        constexpr qsizetype pieceBytes = 1024 * 1024;
        for (qsizetype start = 0; ok && start < utf8.size();) {
            qsizetype end = qMin(start + pieceBytes, utf8.size());
            while (end < utf8.size() && (static_cast<unsigned char>(utf8.at(end)) & 0xc0) == 0x80)
                ++end; // a piece ends with a whole character
            const QByteArray latin1 = QString::fromUtf8(utf8.sliced(start, end - start)).toLatin1();
            ok = file.write(latin1) == latin1.size();
            start = end;
        }
    }
    if (!ok || !file.commit())
        throw ScriptFileError(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}
