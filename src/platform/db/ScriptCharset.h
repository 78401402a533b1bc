#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Where a script's text came from, which decides the bytes its statements are sent as.
enum class ScriptSourceEncoding {
    None, // typed, never read from a file: each statement in the character set in force
    Utf8, // a file read as UTF-8: its bytes are the text's UTF-8
    Latin1, // a file read one byte to a character (a file that is not UTF-8 throughout)
};

// The bytes a statement of a script is sent as, given the character set the session reads
// at that point (a MariaDB name: "utf8mb4", "latin1", "cp1251", "sjis", …).
//
// Text that came from a file goes as the file's own bytes: the mariadb client sends a file's
// bytes unchanged whatever character set the script declares, and a server that stored them
// that way must get them back the same way. Characters the file's encoding cannot hold (typed
// after it was read) and every character of a script that never was a file are written in the
// character set in force.
QByteArray encodeScriptStatement(
    QStringView text, ScriptSourceEncoding source, const QString &charsetInForce);

// The text in a MariaDB character set; UTF-8 for the utf8 flavours, for "binary" and for a
// set the system has no converter for.
QByteArray encodeInCharset(QStringView text, const QString &charset);
