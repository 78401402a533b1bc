#include "Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

DesktopTesting::Opener &testOpener()
{
    static DesktopTesting::Opener opener;
    return opener;
}

} // namespace

bool Desktop::openUrl(const QUrl &address)
{
    // The desktop's opener is started without waiting for it, so it cannot tell of a file
    // that is not there: that is checked first.
    if (address.isLocalFile() && !QFileInfo::exists(address.toLocalFile()))
        return false;
    if (testOpener())
        return testOpener()(address);
    return QDesktopServices::openUrl(address);
}

void DesktopTesting::setOpener(Opener opener)
{
    testOpener() = std::move(opener);
}
