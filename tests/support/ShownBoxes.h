#pragma once

#include "platform/ui/Dialogs.h"

#include <QStringList>

// The texts of the boxes the dialog seam recorded, in the order shown.
inline QStringList shownBoxTexts()
{
    QStringList texts;
    for (const DialogSeamTesting::ShownDialog &box : DialogSeamTesting::shown())
        texts << box.text;
    return texts;
}
