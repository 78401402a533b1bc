/*
 * Names the needed client-library functions in one list and expands that list into a struct of
 * function pointers, each typed by the library's own declaration. The loader in PostgresClient.cpp
 * expands the same list again to fill every pointer by name, so the struct and the loading cannot
 * drift apart. Callers reach each function through client().
 */
#pragma once

// The functions of the PostgreSQL client library that the driver and the session control
// call, with the library's own declarations, taken from the library when first asked for.
// Private to the database layer.

#include <libpq-fe.h>

// Each entry expands through the macro passed as X: once here to declare a member and once in
// client() to resolve it. A function the driver starts calling needs only a line here.
#define VEXA_POSTGRES_FUNCTIONS(X)                                                                 \
    X(PQcancel)                                                                                    \
    X(PQclear)                                                                                     \
    X(PQcmdTuples)                                                                                 \
    X(PQconnectdbParams)                                                                           \
    X(PQdb)                                                                                        \
    X(PQerrorMessage)                                                                              \
    X(PQexec)                                                                                      \
    X(PQfinish)                                                                                    \
    X(PQfmod)                                                                                      \
    X(PQfname)                                                                                     \
    X(PQfreeCancel)                                                                                \
    X(PQfreemem)                                                                                   \
    X(PQftype)                                                                                     \
    X(PQgetCancel)                                                                                 \
    X(PQgetResult)                                                                                 \
    X(PQgetisnull)                                                                                 \
    X(PQgetlength)                                                                                 \
    X(PQgetvalue)                                                                                  \
    X(PQmakeEmptyPGresult)                                                                         \
    X(PQnfields)                                                                                   \
    X(PQntuples)                                                                                   \
    X(PQoidValue)                                                                                  \
    X(PQparameterStatus)                                                                           \
    X(PQresultErrorField)                                                                          \
    X(PQresultStatus)                                                                              \
    X(PQsendQuery)                                                                                 \
    X(PQsetNoticeProcessor)                                                                        \
    X(PQsetSingleRowMode)                                                                          \
    X(PQstatus)                                                                                    \
    X(PQtransactionStatus)                                                                         \
    X(PQunescapeBytea)

namespace postgres {

// One pointer per listed function, so a call such as client().PQexec(conn, sql) is checked against
// the header's own prototype.
struct Client
{
// Null until client() resolves it; decltype of the address gives the exact pointer type from
// libpq-fe.h.
#define VEXA_POSTGRES_FUNCTION(name) decltype(&::name) name = nullptr;
    VEXA_POSTGRES_FUNCTIONS(VEXA_POSTGRES_FUNCTION)
#undef VEXA_POSTGRES_FUNCTION
};

// The client library's functions, the library loaded at the first call; throws SqlError while
// it cannot be loaded (a later call tries again).
const Client &client();

} // namespace postgres
