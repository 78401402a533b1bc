#pragma once

// What the Firebird driver and the Firebird server tools share: status vectors turned into
// SqlError, parameter blocks, the server path of a database, and the client library's
// functions. Private to the database layer.

#include "platform/db/SqlError.h"

#include <QByteArray>
#include <QString>

#include <ibase.h>

// The functions of the client library the driver and the server tools call, with the library's
// own declarations.
#define VEXA_FIREBIRD_FUNCTIONS(X)                                                                 \
    X(fb_interpret)                                                                                \
    X(fb_sqlstate)                                                                                 \
    X(isc_attach_database)                                                                         \
    X(isc_close_blob)                                                                              \
    X(isc_commit_transaction)                                                                      \
    X(isc_create_database)                                                                         \
    X(isc_database_info)                                                                           \
    X(isc_detach_database)                                                                         \
    X(isc_dsql_allocate_statement)                                                                 \
    X(isc_dsql_describe)                                                                           \
    X(isc_dsql_execute2)                                                                           \
    X(isc_dsql_execute_immediate)                                                                  \
    X(isc_dsql_fetch)                                                                              \
    X(isc_dsql_free_statement)                                                                     \
    X(isc_dsql_prepare)                                                                            \
    X(isc_dsql_sql_info)                                                                           \
    X(isc_get_segment)                                                                             \
    X(isc_open_blob2)                                                                              \
    X(isc_rollback_transaction)                                                                    \
    X(isc_service_attach)                                                                          \
    X(isc_service_detach)                                                                          \
    X(isc_service_query)                                                                           \
    X(isc_start_transaction)                                                                       \
    X(isc_vax_integer)

namespace firebird {

struct Client
{
#define VEXA_FIREBIRD_FUNCTION(name) decltype(&::name) name = nullptr;
    VEXA_FIREBIRD_FUNCTIONS(VEXA_FIREBIRD_FUNCTION)
#undef VEXA_FIREBIRD_FUNCTION
};

// The client library's functions, the library loaded at the first call (not at the program's
// start); throws SqlError while it cannot be loaded (a later call tries again).
const Client &client();

struct Status
{
    ISC_STATUS vector[ISC_STATUS_LENGTH] = {};
    ISC_STATUS *operator&() { return vector; }
    bool failed() const { return vector[0] == 1 && vector[1] != 0; }
};

// The error a status vector reports: every message of the vector, one a line; the code of its
// first error and its SQLSTATE.
SqlError errorOf(const ISC_STATUS *status);

// Whether the vector says the attachment is gone (shut down, killed, network lost).
bool reportsLostAttachment(const ISC_STATUS *status);

// A database or service parameter block in the traditional clumplet form: a tag, a length
// byte, the value.
class ParameterBlock
{
public:
    // `header`: the block's version byte(s).
    explicit ParameterBlock(const QByteArray &header)
        : m_data(header)
    {
    }
    void addText(char tag, const QByteArray &value);
    void addInteger(char tag, qint32 value);
    const char *data() const { return m_data.constData(); }
    short size() const { return short(m_data.size()); }

private:
    QByteArray m_data;
};

// The name the client library opens: "host/port:file" over TCP/IP ([host] for an IPv6
// address), the file alone for the local transport (a blank host). Port 0 is the default.
QString serverPath(const QString &host, int port, const QString &file);

} // namespace firebird
