/*
 * Reads gettext catalogues into two hashes and keeps one catalogue per library module behind a
 * mutex, for lookups from any thread. parse() walks the text line by line, gathers an entry's
 * fields and commits the entry through finish(). libraryText() and CatalogueTranslator then answer
 * from a catalogue, trying the more specific entry first and falling back to built-in texts.
 */
#include "LibraryTexts.h"

#include "TextLookup.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringDecoder>

#include <array>

namespace {

// Joins context and source with the EOT character, so context "ab" with source "c" and context "a"
// with source "bc" get different keys. Both parse() and the lookups build their keys here, so they
// always agree.
QString sourceKey(QStringView context, QStringView source)
{
    return context.toString() + QChar(0x04) + source.toString();
}

// The text of a quoted string of a catalogue line, escapes resolved; null when the line holds
// none.
QString quotedText(QStringView line)
{
    const qsizetype open = line.indexOf(u'"');
    const qsizetype close = line.lastIndexOf(u'"');
    if (open < 0 || close <= open)
        return {};
    const QStringView inner = line.sliced(open + 1, close - open - 1);
    QString text;
    text.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c != u'\\' || i + 1 == inner.size()) {
            text += c;
            continue;
        }
        const QChar escaped = inner[++i];
        switch (escaped.unicode()) {
        case u'n':
            text += u'\n';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'a':
            text += u'\a';
            break;
        case u'b':
            text += u'\b';
            break;
        case u'f':
            text += u'\f';
            break;
        case u'v':
            text += u'\v';
            break;
        default:
            // An octal escape takes up to three digits, starting with the escaped one: \101 gives
            // 1*64 + 0*8 + 1 = 65, the letter A. The loop leaves i past the last digit, so --i
            // steps back for the for loop's own ++i.
            if (escaped >= u'0' && escaped <= u'7') {
                int value = 0;
                int digits = 0;
                while (digits < 3 && i < inner.size() && inner[i] >= u'0' && inner[i] <= u'7') {
                    value = value * 8 + (inner[i].unicode() - u'0');
                    ++i;
                    ++digits;
                }
                --i;
                text += QChar(value);
            } else {
                text += escaped; // \" and \\ and anything unknown stand for the character
            }
        }
    }
    return text;
}

} // namespace

MessageCatalogue MessageCatalogue::parse(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);

    MessageCatalogue catalogue;
    enum class Field { None, Context, Source, Plural, Translation, OtherForm };
    struct Entry
    {
        QString context;
        QString source;
        QString translation;
        bool hasSource = false;
        bool hasTranslation = false;
        bool fuzzy = false;
    } entry;
    Field field = Field::None;

    // Commits the entry gathered so far and starts a new one. An entry is kept only with a
    // non-empty source and translation and no fuzzy flag, which drops the header. When a key or a
    // context repeats, the first entry wins.
    const auto finish = [&] {
        if (entry.hasSource && entry.hasTranslation && !entry.fuzzy && !entry.source.isEmpty()
            && !entry.translation.isEmpty()) {
            const QString key = sourceKey(entry.context, entry.source);
            if (!catalogue.m_bySource.contains(key))
                catalogue.m_bySource.insert(key, entry.translation);
            if (!entry.context.isEmpty() && !catalogue.m_byContext.contains(entry.context))
                catalogue.m_byContext.insert(entry.context, entry.translation);
        }
        entry = Entry();
        field = Field::None;
    };

    for (const QStringView rawLine : QStringView(text).tokenize(u'\n')) {
        QStringView line = rawLine.trimmed();
        if (line.startsWith(u'\xfeff'))
            line = line.sliced(1);
        // A blank line ends an entry only once its translation has been seen; before that, blank
        // lines inside an entry are skipped.
        if (line.isEmpty()) {
            if (entry.hasTranslation)
                finish();
            continue;
        }
        if (line.startsWith(u'#')) {
            if (entry.hasTranslation)
                finish();
            // Flags ("#, fuzzy, c-format") belong to the entry that follows; obsolete entries
            // ("#~") and every other comment are left out.
            if (line.startsWith(u"#,") && line.sliced(2).contains(u"fuzzy"))
                entry.fuzzy = true;
            continue;
        }
        // A line that is only a quoted string continues the field named last. Continuations of
        // msgid_plural and of the later plural forms are dropped, so only the first form is kept.
        if (line.startsWith(u'"')) {
            const QString more = quotedText(line);
            switch (field) {
            case Field::Context:
                entry.context += more;
                break;
            case Field::Source:
                entry.source += more;
                break;
            case Field::Translation:
                entry.translation += more;
                break;
            default:
                break;
            }
            continue;
        }
        const qsizetype space = line.indexOf(u' ');
        const QStringView keyword = space < 0 ? line : line.first(space);
        // A new msgctxt or msgid after a translation starts the next entry even when no blank line
        // comes between them.
        if ((keyword == u"msgctxt" || keyword == u"msgid") && entry.hasTranslation)
            finish();
        const QString value = quotedText(line);
        if (keyword == u"msgctxt") {
            field = Field::Context;
            entry.context = value;
        } else if (keyword == u"msgid") {
            field = Field::Source;
            entry.source = value;
            entry.hasSource = true;
        } else if (keyword == u"msgid_plural") {
            field = Field::Plural;
        } else if (keyword == u"msgstr" || keyword == u"msgstr[0]") {
            field = Field::Translation;
            entry.translation = value;
            entry.hasTranslation = true;
        } else if (keyword.startsWith(u"msgstr[")) {
            field = Field::OtherForm;
        } else {
            field = Field::None;
        }
    }
    // Commits the last entry, which need not end with a blank line.
    finish();
    return catalogue;
}

std::optional<MessageCatalogue> MessageCatalogue::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return parse(bytes);
}

QString MessageCatalogue::translation(QStringView context, QStringView source) const
{
    // QHash::value gives a null text for a missing key. Kept translations are never empty, so a
    // null result means there is no entry.
    return m_bySource.value(sourceKey(context, source));
}

QString MessageCatalogue::translationOfContext(QStringView context) const
{
    return m_byContext.value(context.toString());
}

namespace {

QMutex catalogueMutex;
// One slot for each LibraryModule, indexed by its value; at() throws for a value outside the
// three.
std::array<std::shared_ptr<const MessageCatalogue>, 3> catalogues;

} // namespace

void setLibraryCatalogue(LibraryModule module, std::shared_ptr<const MessageCatalogue> catalogue)
{
    const QMutexLocker locker(&catalogueMutex);
    catalogues.at(std::size_t(module)) = std::move(catalogue);
}

std::shared_ptr<const MessageCatalogue> libraryCatalogue(LibraryModule module)
{
    const QMutexLocker locker(&catalogueMutex);
    // The shared pointer is copied under the lock, so a caller keeps its catalogue alive while
    // another thread replaces it.
    return catalogues.at(std::size_t(module));
}

// For identifier X and built-in text Y with a catalogue in force: the entry with context X, else
// the context-free entry for Y, else Y itself. With an empty built-in text and no match, the
// result is lookupText(identifier).
QString libraryText(LibraryModule module, QStringView identifier, QStringView builtIn)
{
    if (const auto catalogue = libraryCatalogue(module)) {
        QString translated
            = identifier.isEmpty() ? QString() : catalogue->translationOfContext(identifier);
        if (translated.isNull() && !builtIn.isEmpty())
            translated = catalogue->translation({}, builtIn);
        if (!translated.isNull())
            return translated;
    }
    return builtIn.isEmpty() ? lookupText(identifier) : builtIn.toString();
}

CatalogueTranslator::CatalogueTranslator(
    std::shared_ptr<const MessageCatalogue> catalogue, QObject *parent)
    : QTranslator(parent)
    , m_catalogue(std::move(catalogue))
{
}

QString CatalogueTranslator::translate(
    const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    Q_UNUSED(disambiguation);
    Q_UNUSED(n);
    // A null result lets Qt try its other translators and then show the source text. The plural
    // count and the disambiguation are not used, so plural entries give their first form.
    if (!m_catalogue || !sourceText)
        return {};
    const QString source = QString::fromUtf8(sourceText);
    QString translated = m_catalogue->translation(QString::fromUtf8(context), source);
    if (translated.isNull())
        translated = m_catalogue->translation({}, source);
    return translated;
}

bool CatalogueTranslator::isEmpty() const
{
    return !m_catalogue || m_catalogue->size() == 0;
}
