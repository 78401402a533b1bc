#pragma once

#include <QAnyStringView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <span>

// The current language: every text the program shows is looked up here by key. The content is
// the language file line by line ("key=text"), in file order and never sorted, because the
// first of two lines with the same key must win.
class LanguageTexts
{
public:
    // Replaces the content with the lines of a UTF-8 file (CR LF, LF or CR line breaks). A UTF-8
    // signature is kept: it becomes part of the first line's key. Returns false and leaves the
    // content as it was when the file cannot be read.
    bool loadFromFile(const QString &path);

    // Replaces the content with the lines of a text (the same line rules as a file).
    void setText(QStringView text);
    void clear();

    const QStringList &lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The text after the first "=" of the first line whose key (everything before that "=",
    // untrimmed, not empty) equals the asked key without regard to letter case; the empty text
    // when no line matches.
    QString value(QStringView key) const;

    static QStringList splitLines(QStringView text);

private:
    void rebuildIndex();

    QStringList m_lines;
    // Case-folded key -> index of its first line, so a lookup does not scan the whole file.
    QHash<QString, qsizetype> m_firstLineOfKey;
};

// Created empty by the data module, freed by the main window when it is destroyed; null outside
// that span, when every lookup yields the empty text.
extern std::unique_ptr<LanguageTexts> Traducoes;

// The text of a key in the current language (empty when the key or `Traducoes` is missing).
QString textOf(QAnyStringView key);

// Reads a comma-text list: entries separated by commas; an entry in double quotes may hold
// spaces, commas and doubled double quotes; outside quotes a space also ends an entry and is
// skipped. An empty entry between two commas is kept.
QStringList commaTextList(QStringView text);

// Routes the platform layer's text lookups (message boxes by key and the like) to `textOf`.
void installLanguageLookup();

// One row of the language table: the menu item that chooses the language, its file in the
// folder "linguagens", the word saved as "idioma_atual", the Qt translation that stands in for
// the form library's own texts (empty: the built-in English texts), and the catalogues (".po"
// files in the same folder) of the data exporters, of the report library and of the form
// library; a catalogue of the form library, when present, takes the place of Qt's translation.
struct Language
{
    const char *menuItem;
    const char *fileName;
    const char *savedName;
    const char *qtTranslation;
    const char *exporterCatalogue;
    const char *reportCatalogue;
    const char *formCatalogue = "";
};

// The nine languages, Portuguese first (the order of the language table).
std::span<const Language> languages();
// The row whose saved name equals the word exactly (letter case included); null when none does.
const Language *languageBySavedName(QStringView savedName);
const Language *languageByMenuItem(QStringView menuItem);

// The folder "linguagens" beside the program.
QString languageFolder();
QString languageFilePath(const Language &language);

// Other parts whose own texts follow the interface language register a translator here;
// loading a language runs them in registration order, after the libraries' catalogues. A
// translator skips silently what it cannot find.
using LibraryTranslator = std::function<void(const Language &)>;
void addLibraryTranslator(LibraryTranslator translator);

// Loads one language: its file into `Traducoes` (replacing the content), then the library
// texts: the form library's, the exporters' and the report library's, each from its catalogue
// when that file is there and readable (a missing one leaves the module's texts as they were),
// then the registered translators. Returns false, with `Traducoes` and the library texts
// untouched, when the file cannot be read. `Traducoes` is created when it does not exist yet.
bool loadLanguage(const Language &language);
