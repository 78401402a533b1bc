#include "ErrorHandler.h"

#include "core/LanguageTexts.h"
#include "core/uErros.h"

#include "platform/db/SqlError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Failures.h"
#include "core/ApplicationTitle.h"
#include "core/TextUtils.h"

#include <QDialog>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>

namespace {

QMutex handlerMutex;
VexaApplication::ExceptionHandler installedHandler;
QPointer<QWidget> errorWindowOwner;
QPointer<QDialog> connectionManager;

void defaultHandling(const QString &message)
{
    Dialogs::messageBoxText(message, applicationTitle(), QMessageBox::Critical);
}

void closeConnectionManager()
{
    if (connectionManager && connectionManager->isVisible())
        connectionManager->reject();
}

} // namespace

VexaApplication::VexaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The platform's grids catch what fails inside Qt's own frames and hand it on here.
    Failures::setHandler(&VexaApplication::handleException);
}

VexaApplication::~VexaApplication()
{
    Failures::setHandler({});
}

bool VexaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(receiver, std::current_exception());
        return false;
    }
}

void VexaApplication::setExceptionHandler(ExceptionHandler handler)
{
    const QMutexLocker lock(&handlerMutex);
    installedHandler = std::move(handler);
}

void VexaApplication::handleException(QObject *sender, std::exception_ptr failure)
{
    const QString message = exceptionMessage(failure);
    // Boxes and windows belong to the UI thread; a worker's event loop can only report.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        qCritical("Unhandled failure in a worker thread: %s", qUtf8Printable(message));
        return;
    }
    ExceptionHandler handler;
    {
        const QMutexLocker lock(&handlerMutex);
        handler = installedHandler;
    }
    // The handler is the last resort: a failure inside it must not escape either.
    try {
        if (handler)
            handler(sender, message);
        else
            defaultHandling(message);
    } catch (...) {
        qCritical("The exception handler failed on: %s", qUtf8Printable(message));
    }
}

QString exceptionMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SqlError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return {};
    }
}

void TrataErros(QObject *Sender, const QString &message)
{
    Q_UNUSED(Sender);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();

    // Sorted by the message text, case-sensitive: the server and client libraries spell
    // these the same way every time.
    if (message.contains(u"Unable to complete network request")) {
        Dialogs::errorBox(u"nao_possivel_conectar", message);
        closeConnectionManager();
        return;
    }
    if (message.contains(u"SQL")) {
        Dialogs::errorBox(u"erro_acesso_dados", message);
        closeConnectionManager();
        return;
    }

    // Its own window per failure: a failure while one is open opens another on top. The
    // owner may free it first (when the owner goes), hence the guarded pointer.
    const QPointer<TfErros> window = new TfErros(errorWindowOwner.data());
    const auto freeWindow = qScopeGuard([&window] { delete window.data(); });
    fErros = window;
    window->Label1->setText(textOf("erro_inesperado"));
    window->Label2->setText(
        Dialogs::formatText(textOf("erro_inesperado_mensagem"), { crlf + message + crlf + crlf }));
    window->BitBtn2->setText(textOf("derro_1"));
    window->BitBtn2->setVisible(true);
    window->BitBtn1->setText(textOf("derro_2"));
    window->adjustSize();
    Dialogs::execDialog(*window);
}

void installErrorHandler(QWidget *mainWindow)
{
    errorWindowOwner = mainWindow;
    VexaApplication::setExceptionHandler(&TrataErros);
}

void setConnectionManagerDialog(QDialog *dialog)
{
    connectionManager = dialog;
}
