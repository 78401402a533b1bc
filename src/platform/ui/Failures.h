#pragma once

#include <exception>
#include <functional>

class QObject;

// Where the platform's own slots and overrides send a failure they caught instead of letting
// it unwind through Qt's frames, which would leave Qt's state half changed (an item view that
// believes an editor is still being committed skips every later commit). The application
// installs its error handling here; until it does, a failure is only logged.
namespace Failures {

// Gets the object whose slot or override failed and the failure.
using Handler = std::function<void(QObject *sender, std::exception_ptr failure)>;

// An empty handler goes back to logging.
void setHandler(Handler handler);

// Hands the failure to the installed handler at once. UI thread only.
void report(QObject *sender, std::exception_ptr failure);

} // namespace Failures
