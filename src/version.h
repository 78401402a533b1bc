#pragma once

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
