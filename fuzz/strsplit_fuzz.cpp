// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strsplit and strfreev: the input and the delimiter both come from the
// data, and either may be NULL or empty.
#include "harness.h"
#include "tobri.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

namespace
{

fuzz::AllocLog alloc_log;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    const std::string delim = fuzz::c_string(in.ConsumeRandomLengthString(512));
    const std::string text = fuzz::c_string(in.ConsumeRemainingBytesAsString());

    // Exact-size heap copies, so that a read past either terminator is
    // caught by the sanitizer. In one mode the delimiter is a tail of the
    // input itself.
    char *s = strdup(text.c_str());
    char *d = strdup(delim.c_str());
    FUZZ_CHECK(s && d);
    const char *delim_arg = d;
    std::string delim_used = delim;
    if ((mode & 3) == 3 && !text.empty()) {
        size_t offset = mode % (text.size() + 1);
        delim_arg = s + offset;
        delim_used = text.substr(offset);
    }
    const bool null_input = (mode & 0x1c) == 0x04;
    const bool null_delim = (mode & 0x1c) == 0x08;

    alloc_log.arm();
    char **v =
        strsplit(null_input ? nullptr : s, null_delim ? nullptr : delim_arg);
    alloc_log.disarm();

    if (null_input || null_delim || delim_used.empty()) {
        // Refused before anything is obtained.
        FUZZ_CHECK(v == nullptr);
        FUZZ_CHECK(alloc_log.size() == 0);
    } else {
        fuzz::check_vector(v, fuzz::model_split(text, delim_used), alloc_log);
        for (size_t i = 0; v[i]; ++i) {
            // No piece holds the whole delimiter.
            FUZZ_CHECK(std::strstr(v[i], delim_used.c_str()) == nullptr);
        }
    }
    // Both arguments are only read.
    FUZZ_CHECK(text == s && delim == d);

    size_t blocks = 0;
    if (v) {
        while (v[blocks])
            ++blocks;
        ++blocks;
    }
    alloc_log.arm();
    strfreev(v);
    alloc_log.disarm();
    // Every string in slot order, then the array.
    FUZZ_CHECK(alloc_log.size() == blocks);
    for (size_t i = 0; i < alloc_log.size(); ++i)
        FUZZ_CHECK(alloc_log[i].release);
    if (v)
        FUZZ_CHECK(alloc_log[blocks - 1].block == v);

    std::free(s);
    std::free(d);
    return 0;
}
