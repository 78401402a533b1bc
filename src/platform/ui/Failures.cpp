/*
 * Hands a failure to the one installed handler, or logs it at critical level when none is set;
 * anything the handler itself throws is logged in turn and does not leave report().
 */
#include "Failures.h"

#include <QtGlobal>

#include <stdexcept>

namespace {

Failures::Handler installedHandler;

void logFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qCritical("Unhandled failure: %s", error.what());
    } catch (...) {
        qCritical("Unhandled failure of an unknown kind");
    }
}

} // namespace

namespace Failures {

void setHandler(Handler handler)
{
    installedHandler = std::move(handler);
}

void report(QObject *sender, std::exception_ptr failure)
{
    // A null pointer means no failure: nothing is logged or handled.
    if (!failure)
        return;
    if (!installedHandler) {
        logFailure(failure);
        return;
    }
    // The last resort: nothing may escape from here either.
    try {
        installedHandler(sender, failure);
    } catch (...) {
        logFailure(std::current_exception());
    }
}

} // namespace Failures
