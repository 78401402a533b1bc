#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QDialog;
class QWidget;

// The application object. Every exception that escapes an event handler, a slot or a timer
// ends in notify(), which hands it to the installed exception handler instead of letting it
// cross Qt's own frames; what the platform's grids catch inside Qt's frames (Failures::report)
// goes to the same handler. main() constructs this in place of a plain QApplication.
class VexaApplication : public QApplication
{
    Q_OBJECT

public:
    // Gets the object the failing event was meant for and the failure's message text.
    using ExceptionHandler = std::function<void(QObject *sender, const QString &message)>;

    VexaApplication(int &argc, char **argv);
    ~VexaApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // An empty handler goes back to the default handling: the message in a plain box.
    static void setExceptionHandler(ExceptionHandler handler);
    // What notify() does with a caught failure; also for code that catches one itself.
    static void handleException(QObject *sender, std::exception_ptr failure);
};

// The message text of a failure: an SqlError's message (starting "SQL Error: "), a standard
// exception's what(), empty for anything else.
QString exceptionMessage(std::exception_ptr failure);

// The application's exception handler: a network failure or a data-access failure (the
// message holds "SQL") gets its error box and closes the connection manager when it is shown;
// anything else opens the error window, which lets the user go on or end the program.
// UI thread only.
void TrataErros(QObject *Sender, const QString &message);

// Installs TrataErros as the application's exception handler; the error windows it opens
// belong to mainWindow. The main window calls this at its first show.
void installErrorHandler(QWidget *mainWindow);

// The connection manager registers itself here while it exists, so that a connection or
// data-access failure closes it with Cancel when it is shown.
void setConnectionManagerDialog(QDialog *dialog);
