#pragma once

#include <QPixmap>
#include <QString>

class QFrame;
class QLabel;
class QProgressBar;

// What the status bar shows of the connection, for a window that repeats it in a status bar
// of its own: each part's picture or text and whether it shows, and the separator before the
// database.
struct ConnectionStatus
{
    struct Part
    {
        QPixmap picture;
        QString text;
        bool shown = false;
    };
    Part serverPicture, server, userPicture, user, databasePicture, database;
    bool separatorShown = false;
    int separatorWidth = 0;
};

// The main window's status bar as the code that connects and loads sees it: the progress of
// a long action, the server and the user of the open connection, and the hint shown while
// there is none. The frame owns the widgets and this object; the connection code gets it.
class StatusArea
{
public:
    struct Parts
    {
        QLabel *serverPicture;
        QLabel *server;
        QLabel *userPicture;
        QLabel *user;
        QLabel *startHint; // "not connected"
        QFrame *separator;
        QLabel *databasePicture;
        QLabel *database;
        QProgressBar *progress;
        QLabel *progressText;
    };

    explicit StatusArea(const Parts &parts);

    // The bar at `position` of 100 with its label; the label takes the text of `textKey`
    // when given and keeps its text otherwise.
    void showProgress(int position, const char *textKey = nullptr);
    // The progress display at rest: the bar and its label take no room.
    void finishProgress();

    void showServer(const QPixmap &picture, const QString &text);
    void clearServer();
    void showUser(const QPixmap &picture, const QString &text);
    // The database the lists show, with the separator before it.
    void showDatabase(const QPixmap &picture, const QString &text);
    // Server, user and database parts shown (connected) or hidden.
    void showConnectionParts(bool connected);
    void hideStartHint();
    // No connection: every part emptied and hidden, the start hint back in their place.
    void showNotConnected();

    ConnectionStatus connectionStatus() const;

private:
    Parts m_parts;
};
