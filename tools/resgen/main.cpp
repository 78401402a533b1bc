// vexa_resgen: builds the two SQLite files that ship beside the program from text sources.
//
//   vexa_resgen settings <schema-and-rows.sql> <out.db>
//   vexa_resgen pictures <schema.sql> <out.db>
//
// "settings" runs the SQL text into a fresh database. "pictures" creates the schema, then
// draws the branding pictures and stores them as PNG bytes in "imagens".
// The output is written under a temporary name and renamed at the end, so a failed run
// never leaves a half-built file for the next build step to trust.

#include "Artwork.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

class Database
{
public:
    explicit Database(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            throw std::runtime_error("cannot create " + path.toStdString());
    }
    ~Database() { sqlite3_close(m_db); }
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void execute(const QByteArray &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw std::runtime_error(text);
        }
    }

    void insertPicture(const QString &name, const QByteArray &png)
    {
        sqlite3_stmt *statement = nullptr;
        const char *sql = "INSERT INTO imagens (nome, imagem) VALUES (?1, ?2)";
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        const QByteArray utf8 = name.toUtf8();
        sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(statement, 2, png.constData(), int(png.size()), SQLITE_TRANSIENT);
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

private:
    sqlite3 *m_db = nullptr;
};

QByteArray readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode a picture as PNG");
    return bytes;
}

void build(const QString &mode, const QString &source, const QString &target)
{
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        Database db(partial);
        db.execute(readText(source));
        if (mode == QLatin1String("pictures")) {
            db.execute("BEGIN");
            for (const NamedPicture &picture : drawBrandingPictures())
                db.insertPicture(picture.name, pngBytes(picture.image));
            db.execute("COMMIT");
        }
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        throw std::runtime_error("cannot write " + target.toStdString());
}

} // namespace

int main(int argc, char *argv[])
{
    // A build step has no screen; the pictures are painted into memory.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4
        || (args.at(1) != QLatin1String("settings") && args.at(1) != QLatin1String("pictures"))) {
        std::fputs("usage: vexa_resgen settings|pictures <source.sql> <out.db>\n", stderr);
        return 2;
    }
    try {
        build(args.at(1), args.at(2), args.at(3));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vexa_resgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
