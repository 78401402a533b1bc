#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <stdexcept>

// The encoding a script file was read in, so that saving writes it back the same way.
enum class ScriptEncoding {
    Utf8,
    Utf8WithSignature, // UTF-8 that starts with the signature EF BB BF (a "BOM")
    Latin1, // one byte a character: any file that is not UTF-8 throughout
};

// A script file that could not be read or written; the message names the file and the
// system's reason.
class ScriptFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a script file piece by piece for an editor that keeps its text as UTF-8, so that a
// file of any size is never held whole beside the editor's own copy, and the window can
// repaint and offer Cancel between pieces.
//
// The file is read as UTF-8 while its bytes are valid UTF-8. At the first byte that is not,
// or when the file ends inside a character, reading starts over from the beginning as
// Latin-1 (older scripts and dumps of latin1 databases), so that no byte is replaced on the
// way in: every byte stays one character, so writing the text back as Latin-1 gives the file's
// bytes, whatever encodings its stretches were in. A UTF-8 signature is not handed out (the
// encoding says it was there); line breaks are kept as they are.
class ScriptFileReader
{
public:
    // Opens the file. Throws ScriptFileError.
    explicit ScriptFileReader(const QString &path, qint64 pieceBytes = 1024 * 1024);

    qint64 size() const { return m_size; }
    // The bytes of the file read so far (of this pass, after a start over).
    qint64 position() const { return m_position; }
    ScriptEncoding encoding() const { return m_encoding; }

    enum class Step {
        Text, // the next piece of the text, as UTF-8 made of whole characters
        StartOver, // the file is not UTF-8: drop the text handed out so far; the next pieces
                   // are the file read as Latin-1 from its start
        End, // the whole file was handed out
    };
    // Throws ScriptFileError when the file cannot be read.
    Step next(QByteArray &utf8);

private:
    [[noreturn]] void fail() const;

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_position = 0;
    qint64 m_pieceBytes;
    ScriptEncoding m_encoding = ScriptEncoding::Utf8;
    QByteArray m_pending; // the start of a character the last piece ended in
    QStringDecoder m_check { QStringDecoder::Utf8 };
    QString m_checked; // room for the check's decoded text, reused piece after piece
};

// The line (from 1) of the first character of the text, given as UTF-8, that Latin-1 cannot
// hold; 0 when it holds them all.
qint64 firstLineBeyondLatin1(QByteArrayView utf8);

// Writes the text, given as UTF-8 (an editor's own bytes), in the given encoding, replacing
// the file only once everything was written (a failed save leaves the old file as it was).
// Never more than a piece of the text is copied. Throws ScriptFileError, also for text that
// Latin-1 cannot hold when the encoding is Latin-1 (nothing is written then).
void writeScriptFile(const QString &path, QByteArrayView utf8, ScriptEncoding encoding);
