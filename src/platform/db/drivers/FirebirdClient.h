#pragma once

// What the Firebird driver and the Firebird server tools share: status vectors turned into
// SqlError, parameter blocks, and the server path of a database. Private to the database layer.

#include "platform/db/SqlError.h"

#include <QByteArray>
#include <QString>

#include <ibase.h>

namespace firebird {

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
