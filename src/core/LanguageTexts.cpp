/*
 * Keeps the program's texts in the language the user picks, and switches the libraries' own texts
 * along with them. loadLanguage reads the language's file into the global Traducoes: splitLines
 * cuts the file into lines, and rebuildIndex maps each case-folded key to its first line, so
 * value() needs one hash lookup. textOf reads from that object and is empty until a language has
 * loaded. installLanguageLookup hands textOf to the platform layer. The form library's texts come
 * from a catalogue or from Qt's translations, and each switch replaces the one translator that is
 * installed. Other modules register callbacks that run after every successful load.
 */
#include "LanguageTexts.h"
#include "core/uDados.h"

#include "platform/ui/LibraryTexts.h"
#include "platform/ui/TextLookup.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QStringDecoder>
#include <QTranslator>

#include <array>
#include <vector>

// Null until the first loadLanguage call creates it.
std::unique_ptr<LanguageTexts> Traducoes;

bool LanguageTexts::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    // The signature stays in the text: a file saved with one simply does not answer for its
    // first key, which is what the language files have always done.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes);
    // Only reached on a good read, so a failed load leaves the previous texts in force.
    setText(text);
    return true;
}

void LanguageTexts::setText(QStringView text)
{
    m_lines = splitLines(text);
    rebuildIndex();
}

void LanguageTexts::clear()
{
    m_lines.clear();
    m_firstLineOfKey.clear();
}

QString LanguageTexts::value(QStringView key) const
{
    if (key.isEmpty())
        return {};
    // Keys are case-folded on both sides, so "Salvar" and "SALVAR" find the same line.
    const auto found = m_firstLineOfKey.constFind(key.toString().toCaseFolded());
    if (found == m_firstLineOfKey.cend())
        return {};
    const QString &line = m_lines.at(*found);
    // The value is everything after the first "=". For "a=b=c" the key is "a" and the value is
    // "b=c".
    return line.mid(line.indexOf(u'=') + 1);
}

// Takes "\r\n", a lone "\r" and a lone "\n" each as one line break, and keeps empty lines.
// "a\n\nb" gives ["a", "", "b"]. A final break adds no empty line, so "a=1\r\n" gives ["a=1"].
QStringList LanguageTexts::splitLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines.append(text.sliced(start).toString());
    return lines;
}

void LanguageTexts::rebuildIndex()
{
    m_firstLineOfKey.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) // no "=", or an empty key: such a line never answers
            continue;
        const QString key = line.left(equals).toCaseFolded();
        // When a key appears on more than one line, the first line wins.
        if (!m_firstLineOfKey.contains(key))
            m_firstLineOfKey.insert(key, i);
    }
}

QString textOf(QAnyStringView key)
{
    if (!Traducoes)
        return {};
    return Traducoes->value(key.toString());
}

// Any character up to a space counts as a blank. Blanks and commas both end an unquoted entry. A
// quoted entry keeps its commas and blanks, and "" inside it stands for one quote. Tracing ` a,
// "x""y" ,` gives ["a", "x\"y", ""]. ",a" gives ["", "a"], because an unquoted entry that meets a
// comma at once is empty. Empty or all-blank text gives no entries.
QStringList commaTextList(QStringView text)
{
    QStringList entries;
    const qsizetype size = text.size();
    qsizetype i = 0;
    const auto isBlank = [&](qsizetype at) { return at < size && text[at].unicode() <= u' '; };
    while (isBlank(i))
        ++i;
    while (i < size) {
        QString entry;
        if (text[i] == u'"') {
            ++i;
            while (i < size) {
                if (text[i] == u'"') {
                    if (i + 1 < size && text[i + 1] == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                entry += text[i++];
            }
        } else {
            const qsizetype begin = i;
            while (i < size && text[i].unicode() > u' ' && text[i] != u',')
                ++i;
            entry = text.sliced(begin, i - begin).toString();
        }
        entries.append(entry);
        // Blanks between an entry and its comma are skipped, so "a , b" gives ["a", "b"].
        while (isBlank(i))
            ++i;
        if (i < size && text[i] == u',') {
            // A trailing comma still announces one more (empty) entry.
            if (i + 1 == size)
                entries.append(QString());
            do {
                ++i;
            } while (isBlank(i));
        }
    }
    return entries;
}

void installLanguageLookup()
{
    setTextLookup([](QStringView key) { return textOf(key); });
}

namespace {

constexpr std::array<Language, 9> languageTable { {
    { "mPortugues", "portugues_brasil.dat", "portugues", "pt_BR", "sdb_consts.pt_BR.po",
        "lr_const.pt_BR.po", "lclstrconsts.pt_BR.po" },
    { "mIngles", "ingles.dat", "ingles", "", "sdb_consts.po", "lr_const.po", "lclstrconsts.po" },
    { "mEspanhol", "espanhol.dat", "espanhol", "es", "sdb_consts.po", "lr_const.es.po",
        "lclstrconsts.es.po" },
    { "mAlemao", "alemao.dat", "alemao", "de", "sdb_consts.de.po", "lr_const.de.po",
        "lclstrconsts.de.po" },
    { "mRusso", "russo.dat", "russo", "ru", "sdb_consts.ru.po", "lr_const.ru.po",
        "lclstrconsts.ru.po" },
    { "mFrances", "frances.dat", "frances", "fr", "sdb_consts.po", "lr_const.fr.po",
        "lclstrconsts.fr.po" },
    { "mItaliano", "italiano.dat", "italiano", "it", "sdb_consts.it.po", "lr_const.it.po",
        "lclstrconsts.it.po" },
    { "mJapones", "japones.dat", "japones", "ja", "sdb_consts.po", "lr_const.po",
        "lclstrconsts.po" },
    { "mChines", "chines.dat", "chines", "zh_CN", "sdb_consts.po", "lr_const.po",
        "lclstrconsts.zh_CN.po" },
} };

// A function-local static is built on its first call, so registering works whenever
// addLibraryTranslator runs.
std::vector<LibraryTranslator> &libraryTranslators()
{
    static std::vector<LibraryTranslator> translators;
    return translators;
}

// A library's catalogue in the language folder; null when the file is missing or unreadable.
std::shared_ptr<const MessageCatalogue> readCatalogue(const char *fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    // Any non-empty result from MessageCatalogue::read is moved into shared ownership. The same
    // catalogue can then be both registered and held by the translator.
    auto catalogue = MessageCatalogue::read(languageFolder() + u'/' + QString::fromUtf8(fileName));
    if (!catalogue)
        return nullptr;
    return std::make_shared<const MessageCatalogue>(std::move(*catalogue));
}

// The form library's own texts (standard buttons, the file dialog, ...) come from its
// catalogue when the language folder holds one, else from Qt's translations. A language with
// neither installed keeps the texts in force, as a missing catalogue does.
void translateFormLibrary(const Language &language)
{
    // The one translator this function has installed. It is kept so that the next language can
    // remove it before adding its own.
    static std::unique_ptr<QTranslator> installed;
    const auto replaceInstalled = [](std::unique_ptr<QTranslator> translator) {
        if (installed)
            QCoreApplication::removeTranslator(installed.get());
        installed = std::move(translator);
        if (installed)
            QCoreApplication::installTranslator(installed.get());
    };
    // The catalogue is registered even before the application object exists. A translator can be
    // installed only once that object is there.
    if (auto catalogue = readCatalogue(language.formCatalogue)) {
        setLibraryCatalogue(LibraryModule::Forms, catalogue);
        if (QCoreApplication::instance())
            replaceInstalled(std::make_unique<CatalogueTranslator>(std::move(catalogue)));
        return;
    }
    if (!QCoreApplication::instance())
        return;
    const QString code = QString::fromLatin1(language.qtTranslation);
    if (code.isEmpty()) {
        // A language with no Qt code drops both the catalogue and the installed translator, so the
        // library falls back to its built-in texts.
        setLibraryCatalogue(LibraryModule::Forms, nullptr);
        replaceInstalled(nullptr);
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(
            QStringLiteral("qtbase_") + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // Qt's translation replaces the catalogue, so the two sources never serve at once.
    setLibraryCatalogue(LibraryModule::Forms, nullptr);
    replaceInstalled(std::move(translator));
}

void translateLibrary(LibraryModule module, const char *catalogueFile)
{
    // A missing file leaves the module's current catalogue as it was.
    if (auto catalogue = readCatalogue(catalogueFile))
        setLibraryCatalogue(module, std::move(catalogue));
}

} // namespace

std::span<const Language> languages()
{
    return languageTable;
}

const Language *languageBySavedName(QStringView savedName)
{
    for (const Language &language : languageTable) {
        // An exact, case-sensitive match, which gives null for an unknown or empty name.
        if (savedName == QLatin1StringView(language.savedName))
            return &language;
    }
    return nullptr;
}

const Language *languageByMenuItem(QStringView menuItem)
{
    for (const Language &language : languageTable) {
        if (menuItem == QLatin1StringView(language.menuItem))
            return &language;
    }
    return nullptr;
}

QString languageFolder()
{
    return programFolder() + QStringLiteral("linguagens");
}

QString languageFilePath(const Language &language)
{
    return languageFolder() + u'/' + QString::fromLatin1(language.fileName);
}

void addLibraryTranslator(LibraryTranslator translator)
{
    libraryTranslators().push_back(std::move(translator));
}

bool loadLanguage(const Language &language)
{
    // Created on first use, so textOf stays empty until a load is tried.
    if (!Traducoes)
        Traducoes = std::make_unique<LanguageTexts>();
    if (!Traducoes->loadFromFile(languageFilePath(language)))
        return false;
    translateFormLibrary(language);
    translateLibrary(LibraryModule::Exporters, language.exporterCatalogue);
    translateLibrary(LibraryModule::Reports, language.reportCatalogue);
    // Run in the order they were registered, after the built-in libraries are done.
    for (const LibraryTranslator &translate : libraryTranslators())
        translate(language);
    return true;
}
