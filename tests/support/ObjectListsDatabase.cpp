#include "ObjectListsDatabase.h"

#include "TestServer.h"

#include "core/LanguageTexts.h"
#include "core/uDados.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

ObjectListsDatabase::ObjectListsDatabase(QString database, QStringList users)
    : m_database(std::move(database))
    , m_users(std::move(users))
{
}

ObjectListsDatabase::~ObjectListsDatabase() = default;

void ObjectListsDatabase::create()
{
    m_admin = TestServer::connect();
    m_admin->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
    m_admin->executeDirect(QStringLiteral("CREATE DATABASE ") + m_database);
    for (const QString &user : std::as_const(m_users)) {
        m_admin->executeDirect(QStringLiteral("DROP USER IF EXISTS ") + user);
        m_admin->executeDirect(QStringLiteral("CREATE USER ") + user);
    }

    Conexao = TestServer::connect(m_database);
    qrMetadados = std::make_unique<Query>(Conexao.get());
    qrMetadados->setReadOnly(true);
    qrMetadados->setWaitOnWorker(true); // as the program's data module sets it up
    TipoBanco = QStringLiteral("mysql");
    Traducoes = std::make_unique<LanguageTexts>();
    installLanguageLookup();
}

void ObjectListsDatabase::drop()
{
    qrMetadados.reset();
    Conexao.reset();
    Traducoes.reset();
    if (!m_admin)
        return;
    m_admin->executeDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + m_database);
    for (const QString &user : std::as_const(m_users))
        m_admin->executeDirect(QStringLiteral("DROP USER IF EXISTS ") + user);
}

Connection &ObjectListsDatabase::admin() const
{
    return *m_admin;
}
