/*
 * Gives one test its own database and accounts, plus the program's globals pointed at that
 * database. create() makes an admin connection, drops any leftovers, creates the database and
 * users, then sets Conexao, qrMetadados, TipoBanco, Traducoes and the language lookup. drop()
 * frees those globals before removing the database and users through the admin connection, which
 * stays open until the object is destroyed.
 */
#include "ObjectListsDatabase.h"

#include "TestServer.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/HeldSession.h"

ObjectListsDatabase::ObjectListsDatabase(QString database, QStringList users)
    : m_database(std::move(database))
    , m_users(std::move(users))
{
}

ObjectListsDatabase::~ObjectListsDatabase() = default;

void ObjectListsDatabase::create()
{
    m_admin = TestServer::connect();
    // The name is pasted into the SQL as given, so the caller passes a name that is already valid
    // there.
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
    heldSession(*m_admin).executeDirect(QStringLiteral("CREATE DATABASE ") + m_database);
    for (const QString &user : std::as_const(m_users)) {
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP USER IF EXISTS ") + user);
        heldSession(*m_admin).executeDirect(QStringLiteral("CREATE USER ") + user);
    }

    // The globals are set only after the database exists, because the connection opens directly on
    // it.
    Conexao = TestServer::connect(m_database);
    qrMetadados = std::make_unique<Query>(Conexao.get());
    qrMetadados->setReadOnly(true);
    TipoBanco = QStringLiteral("mysql");
    Traducoes = std::make_unique<LanguageTexts>();
    installLanguageLookup();
}

void ObjectListsDatabase::drop()
{
    // The globals are freed first, so the program's session on the database is closed before the
    // database is dropped.
    qrMetadados.reset();
    Conexao.reset();
    Traducoes.reset();
    // With no earlier create() there is no admin connection and nothing on the server to drop.
    if (!m_admin)
        return;
    heldSession(*m_admin).executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
    for (const QString &user : std::as_const(m_users))
        heldSession(*m_admin).executeDirect(QStringLiteral("DROP USER IF EXISTS ") + user);
}

Connection &ObjectListsDatabase::admin() const
{
    return *m_admin;
}
