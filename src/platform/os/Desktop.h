#pragma once

#include <QUrl>

#include <functional>

// Documents and web addresses open in the desktop's own programs for them.
namespace Desktop {

// Opens the address with the desktop's program for it. False when it could not: a local
// file that does not exist, or no program took it.
bool openUrl(const QUrl &address);

} // namespace Desktop

// For tests: while an opener is set, openUrl() hands every address to it instead of the
// desktop (the file check stays), and its answer is what openUrl() returns.
namespace DesktopTesting {

using Opener = std::function<bool(const QUrl &address)>;
// An empty opener goes back to the desktop.
void setOpener(Opener opener);

} // namespace DesktopTesting
