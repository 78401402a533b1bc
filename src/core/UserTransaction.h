#pragma once

// Before the program ends or renews the shared session (a disconnect, a change of database,
// the connection manager, a reconnect, the program's close, a language change through its
// disconnect): a transaction the user opened on it (a script page's START TRANSACTION, or
// auto-commit turned off) would be rolled back by the server without a word. When the server
// says one is open, asks "transacao_usuario_fim_sessao" (caption "confirmacao",
// Yes/No/Cancel, Cancel the default, since Enter by habit must not end the user's work): Yes
// sends COMMIT, No sends ROLLBACK, Cancel sends nothing. True when the road may go on: nothing was
// open, or the COMMIT or ROLLBACK went through. False on Cancel, and when the COMMIT or ROLLBACK
// failed (shown in "nao_possivel_acao_sql"): the session stays as the server left it. Asked after
// the other questions of the road, so that every edit the user chose to write into the
// transaction on the way is settled with it, and before anything closes
// (closeEditorWindowsForEndOfSession()).
bool confirmEndOfUserTransaction();
