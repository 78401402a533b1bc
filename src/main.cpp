#include "core/ErrorHandler.h"
#include "core/uDados.h"
#include "app/uPrincipal.h"
#include "app/uSplashScreen.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>

namespace {

// The program's body: splash window (which creates the data module), then the main window
// and the message loop. Nothing is read from the command line or the environment.
int ProgramaPrincipal(int &argc, char **argv)
{
    // Exceptions that escape a handler are caught by the application object and reported.
    VexaApplication app(argc, argv);
    setStartupTitle();

    {
        auto splash = std::make_unique<TfSplashScreen>();
        fSplashScreen = splash.get();
        Dialogs::execDialog(*splash);
        splash->hide();
    }
    fSplashScreen = nullptr;

    int result = 0;
    {
        auto window = std::make_unique<TfrmInicial>();
        frmInicial = window.get();
        if (!window->endRequested())
            window->show();
        result = QApplication::exec();
    }
    // The data module outlives the main window, as its pictures and settings connection
    // are used until the window is gone.
    dm.reset();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    return ProgramaPrincipal(argc, argv);
}
