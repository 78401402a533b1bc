#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

// Whether a transaction is open on the shared session (Conexao), and which script page ran the
// statements that opened it. Every script page runs on that one session, so a transaction one
// page opened holds what every other page runs, and a COMMIT or ROLLBACK on any page ends it:
// the pages and the main window's status bar show it while it is open.
//
// The state is the server's own in-transaction flag as the client library last received it
// (sessionInTransaction): reading it sends nothing. It is read on the UI thread after every
// wait on the server has ended, once the session is free (a run, a commit, a connect or a
// renewal of the session all end that way), and when asked (check(), after a disconnect).
// While one shows open, the idle session is also watched for its end at the server (a KILL, a
// timeout) without a statement: a session found gone took the transaction with it.
class QTimer;

class OpenTransaction : public QObject
{
    Q_OBJECT

public:
    static OpenTransaction &instance();

    bool isOpen() const { return m_open; }
    // The name of the page whose run opened the transaction; empty when no page's did or
    // that page is closed.
    QString origin() const;

    // A script page starts running the user's statements: when the flag is found on after
    // them, the transaction was opened there.
    void noteRunFrom(QObject *page, const QString &name);
    // The page goes by another name now (saved to a file).
    void renamePage(QObject *page, const QString &name);
    // The page is closed: the transaction it opened is no longer named after it.
    void pageClosed(QObject *page);
    // Reads the flag again now, when no wait runs and nobody holds the session; otherwise the
    // end of that wait reads it.
    void check();

signals:
    // The transaction was opened or ended, or its page was renamed.
    void changed();
    // The flag was read again: whatever shows something about the user's transaction looks
    // again now (a transaction may have ended and another begun between two reads).
    void checked();

private:
    OpenTransaction();
    // While a transaction shows open: whether the server has ended the idle session since.
    void watchSession();

    bool m_open = false;
    QPointer<QObject> m_origin;
    QString m_originName;
    QPointer<QObject> m_running; // the page that ran the user's statements last
    QString m_runningName;
    QTimer *m_sessionWatch = nullptr;
};
