#pragma once

// The questions the program asks before a road that would change, end or commit what the
// user made of the shared session `Conexao` (the roads and what each takes: SessionRoads.h).
// Each returns true when the road may go on: nothing of the user's would be taken, or the
// user agreed. UI thread only, between waits.

// Before a statement the server commits on its own (DDL, account statements) is sent on the
// session: with the user's transaction open, asks "transacao_usuario_aberta_confirmar"
// (Yes/No, No the default).
bool confirmImplicitCommit();

// Before the statement runner's wrapper opens its own transaction: the open transaction
// ("transacao_usuario_aberta_confirmar") and, on MariaDB/MySQL, held table locks
// ("transacao_usuario_bloqueios_confirmar"), each Yes/No with No the default.
bool confirmRunnerTransaction();

// Before a road renews the session (a change of database, Reconnect, a drop that reopens the
// session): when the session holds table locks, temporary tables, auto-commit switched off or
// an isolation level of the user's, asks "sessao_usuario_renovacao_confirmar" naming each
// (Yes/No, No the default); then, with a transaction open, the end-of-session question
// (confirmEndOfUserTransaction(): commit, roll back or stay).
bool confirmSessionRenewal();
