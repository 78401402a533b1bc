/*
 * Gives the Firebird code one shared table of client-library functions, loaded on first use, and
 * the helpers built on it. Failure status vectors become SqlError through errorOf(), and
 * reportsLostAttachment() tells whether a status means the server connection is gone.
 * ParameterBlock collects the tag-length-value bytes that attach, create and service calls take;
 * serverPath() builds the host-qualified name those calls open. Database creation and the
 * server-version query attach with a login block, do one call, and detach again.
 */
#include "FirebirdClient.h"

#include "ClientLibrary.h"
#include "platform/db/FirebirdServer.h"

#include <QStringList>

namespace firebird {

const Client &client()
{
    // Static local initialisation runs the loader once, even across threads; if loading or
    // resolving throws, the next call tries again.
    static const Client loaded = [] {
        ClientLibrary library(QStringLiteral("fbclient"), 2, QStringLiteral("Firebird"));
        Client functions;
#define VEXA_FIREBIRD_RESOLVE(name) library.resolve(functions.name, #name);
        VEXA_FIREBIRD_FUNCTIONS(VEXA_FIREBIRD_RESOLVE)
#undef VEXA_FIREBIRD_RESOLVE
        return functions;
    }();
    return loaded;
}

SqlError errorOf(const ISC_STATUS *status)
{
    QStringList lines;
    const ISC_STATUS *cursor = status;
    char buffer[1024];
    // fb_interpret moves `cursor` past each message it formats, so the loop yields one line per
    // message until it returns zero.
    while (client().fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        lines.append(QString::fromUtf8(buffer));
    if (lines.isEmpty())
        lines.append(QStringLiteral("the Firebird client library reported an unknown error"));
    FB_SQLSTATE_STRING state = {};
    client().fb_sqlstate(state, status);
    // The first code of the vector, status[1], becomes the error's number; the SQLSTATE is read
    // separately.
    return SqlError(lines.join(u'\n'), int(status[1]), QString::fromLatin1(state));
}

bool reportsLostAttachment(const ISC_STATUS *status)
{
    // Walk the vector: each argument is a kind and a value, a counted string takes two values.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        const ISC_STATUS kind = status[i];
        if (kind == isc_arg_gds) {
            switch (status[i + 1]) {
            case isc_att_shutdown:
            case isc_shutdown:
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_lost_db_connection:
            case isc_conn_lost:
                return true;
            default:
                break;
            }
        }
        // A counted string holds a kind, a length and a pointer, so it takes three slots; every
        // other argument takes two.
        i += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

void ParameterBlock::addText(char tag, const QByteArray &value)
{
    // The length goes into a single byte after the tag, so it can be at most 255.
    if (value.size() > 255)
        throw SqlError(QStringLiteral("a connection setting is longer than 255 bytes"));
    m_data.append(tag);
    m_data.append(char(value.size()));
    m_data.append(value);
}

void ParameterBlock::addInteger(char tag, qint32 value)
{
    m_data.append(tag);
    m_data.append(char(4));
    // The value is written low byte first after a length of 4: 8192 becomes 00 20 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        m_data.append(char((quint32(value) >> shift) & 0xff));
}

QString serverPath(const QString &host, int port, const QString &file)
{
    const QString name = host.trimmed();
    if (name.isEmpty())
        return file;
    // Bracketing keeps an IPv6 address's colons apart from the ':' before the file. With host
    // "db", port 3050 and file "/d.fdb", the result is "db/3050:/d.fdb"; an empty host leaves the
    // file alone, as a local path.
    QString path = name.contains(u':') && !name.startsWith(u'[') ? u'[' + name + u']' : name;
    if (port > 0)
        path += u'/' + QString::number(port);
    return path + u':' + file;
}

namespace {

ParameterBlock loginBlock(const QByteArray &header, const QString &user, const QString &password)
{
    ParameterBlock block(header);
    // An empty user or password is left out of the block rather than sent empty.
    if (!user.isEmpty())
        block.addText(isc_dpb_user_name, user.toUtf8());
    if (!password.isEmpty())
        block.addText(isc_dpb_password, password.toUtf8());
    return block;
}

} // namespace

} // namespace firebird

void createFirebirdDatabase(const FirebirdNewDatabase &database)
{
    using namespace firebird;
    ParameterBlock block
        = loginBlock(QByteArray(1, char(isc_dpb_version1)), database.user, database.password);
    block.addText(isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
    if (database.pageSize > 0)
        block.addInteger(isc_dpb_page_size, database.pageSize);
    if (!database.characterSet.trimmed().isEmpty())
        block.addText(isc_dpb_set_db_charset, database.characterSet.trimmed().toUtf8());
    block.addInteger(isc_dpb_sql_dialect, database.dialect);

    const QByteArray path = serverPath(database.host, database.port, database.file).toUtf8();
    Status status;
    isc_db_handle handle = 0;
    if (client().isc_create_database(&status, 0, path.constData(), &handle, block.size(),
            block.data(), short(database.dialect)))
        throw errorOf(status.vector);
    // The new database only has to exist, so a failed detach is not reported.
    Status ignored;
    client().isc_detach_database(&ignored, &handle);
}

QString firebirdServerVersion(
    const QString &host, int port, const QString &user, const QString &password)
{
    using namespace firebird;
    // A service block starts with the version tag and its value.
    const QByteArray header = QByteArray(1, char(isc_spb_version)) + char(isc_spb_current_version);
    const ParameterBlock spb = loginBlock(header, user, password);

    const QByteArray name = serverPath(host, port, QStringLiteral("service_mgr")).toUtf8();
    Status status;
    isc_svc_handle service = 0;
    if (client().isc_service_attach(&status, 0, name.constData(), &service, spb.size(), spb.data()))
        throw errorOf(status.vector);

    const char request[] = { isc_info_svc_server_version };
    char answer[1024] = {};
    client().isc_service_query(&status, &service, nullptr, 0, nullptr, short(sizeof request),
        request, short(sizeof answer), answer);
    // Detaching comes before the status check, so the service handle is released even when the
    // query failed.
    Status ignored;
    client().isc_service_detach(&ignored, &service);
    if (status.failed())
        throw errorOf(status.vector);
    if (answer[0] != isc_info_svc_server_version)
        throw SqlError(QStringLiteral("the service manager did not report the server version"));
    // The answer is laid out as a tag byte, a two-byte little-endian length and then the text, so
    // at most sizeof answer minus 3 bytes can follow.
    const int length = int(client().isc_vax_integer(answer + 1, 2));
    if (length < 0 || length > int(sizeof answer) - 3)
        throw SqlError(QStringLiteral("the service manager's answer is malformed"));
    return QString::fromUtf8(answer + 3, length);
}
