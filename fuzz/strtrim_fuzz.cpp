// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strchomp and strchop: in-place trimming, checked byte by byte over the
// whole block, which holds exactly the string and its terminator.
#include "harness.h"
#include "tobri.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

namespace
{

fuzz::AllocLog alloc_log;

using Trim = char *(*)(char *);

void check_trim(Trim trim, const std::string &s, const std::string &want)
{
    char *p = strdup(s.c_str());
    FUZZ_CHECK(p);
    alloc_log.arm();
    char *out = trim(p);
    alloc_log.disarm();
    FUZZ_CHECK(out == p);
    FUZZ_CHECK(alloc_log.size() == 0);
    FUZZ_CHECK(std::memcmp(p, want.data(), s.size() + 1) == 0);
    std::free(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string s = fuzz::c_string(in.ConsumeRemainingBytesAsString());

    // strchomp: every byte of the trailing whitespace run becomes NUL,
    // everything before it stays.
    std::string chomped = s;
    for (size_t i = chomped.size(); i > 0 && fuzz::posix_space(s[i - 1]); --i)
        chomped[i - 1] = '\0';
    check_trim(strchomp, s, chomped);

    // strchop: the last byte goes; the empty string stays as it is.
    std::string chopped = s;
    if (!chopped.empty())
        chopped.back() = '\0';
    check_trim(strchop, s, chopped);

    FUZZ_CHECK(strchomp(nullptr) == nullptr);
    FUZZ_CHECK(strchop(nullptr) == nullptr);
    return 0;
}
