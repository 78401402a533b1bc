#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTranslator>

#include <memory>
#include <optional>

// A GNU gettext message catalogue (a ".po" file): per entry its context (msgctxt, may be
// empty), its source text (msgid) and its translation (msgstr).
class MessageCatalogue
{
public:
    // Reads the text of a catalogue (UTF-8). Entries marked fuzzy, entries left untranslated
    // and the header (the empty msgid) are not kept; of a plural entry the first form counts.
    static MessageCatalogue parse(QByteArrayView bytes);
    // Null when the file cannot be read.
    static std::optional<MessageCatalogue> read(const QString &path);

    // The translation of the entry with this context and this source text (an empty context
    // stands for an entry without one); a null text when there is none.
    QString translation(QStringView context, QStringView source) const;
    // The translation of the first entry with this context, whatever its source text.
    QString translationOfContext(QStringView context) const;
    qsizetype size() const { return m_bySource.size(); }

private:
    QHash<QString, QString> m_bySource; // context + EOT + source -> translation
    QHash<QString, QString> m_byContext;
};

// The libraries whose own texts our platform layer shows: the form library (Qt's own texts,
// standard buttons and messages, and the find and replace dialogs), the data exporters and the
// report library (the print preview and the report failures).
enum class LibraryModule { Forms, Exporters, Reports };

// Puts a module's catalogue in force for every text of the module shown from now on; null
// returns the module to its built-in texts. Safe from any thread.
void setLibraryCatalogue(LibraryModule module, std::shared_ptr<const MessageCatalogue> catalogue);
std::shared_ptr<const MessageCatalogue> libraryCatalogue(LibraryModule module);

// A text of a module. With a catalogue in force: the translation of its entry whose context is
// the identifier, else of its entry (without context) whose source is the built-in text.
// Otherwise the built-in text; a text without one (empty builtIn) is the current language's
// text of the identifier as a key (lookupText). Safe from any thread.
QString libraryText(LibraryModule module, QStringView identifier, QStringView builtIn = {});

// Qt's own texts from a catalogue: the entry for the Qt context and the source text, else the
// entry without context for the source text. Installed on the application in place of Qt's
// translation, so a text the catalogue lacks shows Qt's built-in (English) text.
class CatalogueTranslator : public QTranslator
{
    Q_OBJECT

public:
    explicit CatalogueTranslator(
        std::shared_ptr<const MessageCatalogue> catalogue, QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText,
        const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    std::shared_ptr<const MessageCatalogue> m_catalogue;
};
