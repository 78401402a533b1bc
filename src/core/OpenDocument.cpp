/*
 * Hands the address to the desktop; when that fails, a warning box names it, a local file by its
 * native path.
 */
#include "OpenDocument.h"

#include "platform/os/Desktop.h"
#include "platform/ui/Dialogs.h"

#include <QDir>

void openDocument(const QUrl &address)
{
    if (!Desktop::openUrl(address))
        Dialogs::messageBox(u"erro_abrir_documento", u"erro", QMessageBox::Warning, QMessageBox::Ok,
            { address.isLocalFile() ? QDir::toNativeSeparators(address.toLocalFile())
                                    : address.toDisplayString() });
}
