// dump-database has no windows: its server waits hold no input and see no modal window. These
// stand in for the widgets side of the waits (platform/ui/WaitInputFilter.cpp), so that the tool
// loads Qt Core alone rather than the widgets library and the graphics stack beneath it.

#include "platform/db/ServerWaitInput.h"

std::unique_ptr<QObject> holdInput()
{
    return nullptr;
}

QObject *activeModalWindow()
{
    return nullptr;
}
