#pragma once

#include <QString>

#include <stdexcept>

// The encoding a script file was read in, so that saving writes it back the same way.
enum class ScriptEncoding { Utf8, Latin1 };

// A script file that could not be read or written; the message names the file and the
// system's reason.
class ScriptFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ScriptFileText
{
    QString text;
    ScriptEncoding encoding = ScriptEncoding::Utf8;
};

// Reads a script as UTF-8, or as Latin-1 when its bytes are not valid UTF-8 (older scripts
// and dumps of latin1 databases), so that no byte is replaced on the way in. A UTF-8
// signature is dropped and line breaks are kept as they are.
ScriptFileText readScriptFile(const QString &path);

// Writes the text in the given encoding, replacing the file only once everything was
// written (a failed save leaves the old file as it was). Text that Latin-1 cannot hold is
// written as UTF-8 instead, and `encoding` then says so. Throws ScriptFileError.
void writeScriptFile(const QString &path, const QString &text, ScriptEncoding &encoding);
