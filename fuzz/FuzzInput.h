#pragma once

// What every harness shares: the fuzzer's bytes read as the text a user could type or load,
// and a check that stops the run with the input that broke it.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fuzzer/FuzzedDataProvider.h>

// UTF-8 as files and the clipboard give it; invalid sequences become U+FFFD, as they do when
// the program reads a file.
inline QString fuzzText(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString fuzzText(FuzzedDataProvider &input, std::size_t maxBytes)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    return QString::fromStdString(bytes);
}

inline QString remainingText(FuzzedDataProvider &input)
{
    return QString::fromStdString(input.ConsumeRemainingBytesAsString());
}

// An invariant the harness holds the code to; a failure aborts so libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "Check failed: %s (%s)\n", #condition, qPrintable(what));         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
