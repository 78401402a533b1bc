#pragma once

#include <QMap>
#include <QString>

// The values an edited object had when its dialog loaded it, by entry name ("name",
// "comment", "engine", ...); the generators compare the form with them. A missing entry reads
// as the empty text.
using OriginalValues = QMap<QString, QString>;
