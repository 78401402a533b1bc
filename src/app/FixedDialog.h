#pragma once

#include <Qt>

// The frame of the program's small fixed-size dialogs: a dialog border with the system menu
// and its close button only.
inline constexpr Qt::WindowFlags fixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint
    | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
