#include "UserTransaction.h"

#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerWait.h"
#include "platform/db/SessionControl.h"
#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Guards.h"

bool confirmEndOfUserTransaction()
{
    // A lost session took its transaction with it; the flag of a live one is the server's
    // own word from its last answer. A session held elsewhere refuses the COMMIT or ROLLBACK
    // as busy, and the user stays.
    if (!Conexao || !Conexao->isConnected() || !sessionInTransaction(*Conexao))
        return true;
    QString statement;
    // Enter stays: a COMMIT or a ROLLBACK given by habit could not be taken back.
    switch (
        Dialogs::messageBox(u"transacao_usuario_fim_sessao", u"confirmacao", QMessageBox::Question,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {}, QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        statement = QStringLiteral("COMMIT");
        break;
    case QMessageBox::No:
        statement = QStringLiteral("ROLLBACK");
        break;
    default:
        return false;
    }
    WaitCursor wait;
    try {
        waitForServer(
            *Conexao, [&statement](Session &session) { session.executeDirect(statement); });
    } catch (const SqlError &error) {
        wait.restore();
        Dialogs::errorBox(u"nao_possivel_acao_sql", error.message());
        return false;
    }
    return true;
}
