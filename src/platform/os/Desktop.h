#pragma once

class QUrl;

// Opens a web address or a local document in the desktop's default program. Nothing is
// reported when the desktop cannot open it.
void openAddress(const QUrl &address);
