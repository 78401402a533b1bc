/*
 * Hands an address to the desktop's default handler and ignores whether that succeeded.
 */
#include "Desktop.h"

#include <QDesktopServices>
#include <QUrl>

void openAddress(const QUrl &address)
{
    QDesktopServices::openUrl(address);
}
