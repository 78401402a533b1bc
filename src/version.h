#pragma once

#include <QString>

// The program's file version, four numbers as the splash window shows them.
struct ProgramVersion
{
    int major;
    int minor;
    int release;
    int build;
};

constexpr ProgramVersion programVersion { VEXA_VERSION_MAJOR, VEXA_VERSION_MINOR,
    VEXA_VERSION_PATCH, VEXA_VERSION_BUILD };

// The four numbers joined by dots ("1.2.0.7").
inline QString programVersionText()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(programVersion.major)
        .arg(programVersion.minor)
        .arg(programVersion.release)
        .arg(programVersion.build);
}
