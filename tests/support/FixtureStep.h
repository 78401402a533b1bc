#pragma once

#include <QTest>

// Runs a step of a fixture helper and ends the calling function when the step failed: a QVERIFY
// inside a helper returns from the helper only, and the test would go on past the failure.
#define FIXTURE_STEP(...)                                                                          \
    do {                                                                                           \
        __VA_ARGS__;                                                                               \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)
