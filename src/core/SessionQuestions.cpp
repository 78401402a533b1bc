/*
 * Each question first learns from the session roads module, through `taken`, what its road would
 * take from the user's session, and asks only about that. The renewal question turns the losses
 * into text and then defers to confirmEndOfUserTransaction.
 */
#include "SessionQuestions.h"

#include "core/LanguageTexts.h"
#include "core/UserTransaction.h"
#include "core/uDados.h"
#include "platform/db/Connection.h"
#include "platform/db/SessionRoads.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>

namespace {

UserSessionState taken(SessionRoad road)
{
    return Conexao ? sessionTakenBy(*Conexao, road) : UserSessionState();
}

// The lines that name what a renewal takes besides the open transaction.
QString renewalLosses(const UserSessionState &lost)
{
    QStringList lines;
    if (lost.tableLocks)
        lines << textOf("sessao_usuario_perde_bloqueios");
    if (lost.temporaryTables)
        lines << textOf("sessao_usuario_perde_temporarias");
    if (lost.autoCommitOff)
        lines << textOf("sessao_usuario_perde_autocommit");
    if (!lost.isolation.isEmpty())
        lines << Dialogs::formatText(textOf("sessao_usuario_perde_isolamento"), { lost.isolation });
    // No losses give the empty text, which confirmSessionRenewal reads as nothing to ask about.
    if (lines.isEmpty())
        return {};
    // The lines are framed by blank lines so they stand apart from the message around them; two
    // losses A and B give "\r\n\r\nA\r\nB\r\n\r\n".
    const QString blank = QStringLiteral("\r\n\r\n");
    return blank + lines.join(QStringLiteral("\r\n")) + blank;
}

} // namespace

bool confirmImplicitCommit()
{
    return !taken(SessionRoad::ImplicitCommit).transactionOpen
        || Dialogs::confirmIrreversible(u"transacao_usuario_aberta_confirmar");
}

bool confirmRunnerTransaction()
{
    const UserSessionState lost = taken(SessionRoad::OwnTransaction);
    // The transaction question comes first; a No ends the call there, so the lock question is
    // never asked.
    if (lost.transactionOpen
        && !Dialogs::confirmIrreversible(u"transacao_usuario_aberta_confirmar"))
        return false;
    return !lost.tableLocks
        || Dialogs::confirmIrreversible(u"transacao_usuario_bloqueios_confirmar");
}

bool confirmSessionRenewal()
{
    const QString losses = renewalLosses(taken(SessionRoad::Renewal));
    if (!losses.isEmpty()
        && !Dialogs::confirmIrreversible(
            u"sessao_usuario_renovacao_confirmar", u"confirmacao", { losses }))
        return false;
    return confirmEndOfUserTransaction();
}
