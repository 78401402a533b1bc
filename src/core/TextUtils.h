#pragma once

#include <QString>
#include <QStringList>

// Text helpers shared by the SQL editors, the memo cell editor and the schema dialogs.
// They hold no state and cannot fail on any text.

// Upper case for "a"-"z" and the Portuguese accented letters "áâãàéêíóôõúüûçñ"; every other
// character (other accented letters, symbols, other scripts) is kept as it is.
QString ConverteMaiusculas(const QString &text);
// The mirror of ConverteMaiusculas.
QString ConverteMinusculas(const QString &text);
// Swaps the case of the letters ConverteMaiusculas knows; applying it twice gives the
// original text back.
QString AlternaCaixa(const QString &text);

// The line break of the scripts and messages the program writes.
inline const QString crlf = QStringLiteral("\r\n");

// Line-break forms: 0 CR LF, 1 LF, 2 CR.
enum LineBreakMode : int { LineBreakCrLf = 0, LineBreakLf = 1, LineBreakCr = 2 };

// Rewrites every line break of the text into the form of the mode; any other mode returns
// the text unchanged.
QString ConverteQuebraLinha(const QString &text, int mode);
// The form a text uses: LF when it holds a line feed, unless it holds a carriage return,
// in which case the character after the first carriage return decides (LF: CR LF, anything
// else: CR). A text without breaks, or of one carriage return alone, counts as CR LF.
int DetectaQuebraLinha(const QString &text);

// The text an editor that knows only LF breaks gave back (`edited`), written with the breaks
// of the text it was given (`original`, which it showed as `shown`): where the user left the
// text as it was, each break keeps its own form; the stretch the user changed takes `mode`
// for its breaks. When `shown` is not `original` with its breaks as LF (bar characters the
// editor shows otherwise one for one), every break takes `mode`.
QString keepLineBreaks(
    const QString &original, const QString &shown, const QString &edited, int mode);

// Splits a catalogue name list ("a","b,c","d""e") into its names: split at commas outside
// double quotes; quoted items lose their quotes and a doubled quote inside stands for one.
QStringList splitNameList(const QString &list);
// Adds a name to such a list in the form splitNameList reads back whatever the name holds:
// in double quotes with each quote inside doubled, after a comma unless the list is empty.
void appendToNameList(QString &list, QStringView name);
