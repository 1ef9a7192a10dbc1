// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// create_cmdline_args: leading whitespace skipped, the rest split at
// single spaces, the count stored through the pointer.
#include "harness.h"
#include "tobri.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

fuzz::AllocLog alloc_log;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const bool null_line = in.ConsumeIntegral<uint8_t>() == 0xff;
    const std::string line = fuzz::c_string(in.ConsumeRemainingBytesAsString());
    char *copy = strdup(line.c_str());
    FUZZ_CHECK(copy);

    int argc = INT_MIN; // must be overwritten on every call
    alloc_log.arm();
    char **argv = create_cmdline_args(null_line ? nullptr : copy, &argc);
    alloc_log.disarm();

    if (null_line) {
        FUZZ_CHECK(argv == nullptr);
        FUZZ_CHECK(argc == 0);
        FUZZ_CHECK(alloc_log.size() == 0);
    } else {
        size_t skip = 0;
        while (skip < line.size() && fuzz::posix_space(line[skip]))
            ++skip;
        const auto want = fuzz::model_split(line.substr(skip), " ");
        fuzz::check_vector(argv, want, alloc_log);
        FUZZ_CHECK(argc >= 1 && size_t(argc) == want.size());
        FUZZ_CHECK(argv[argc] == nullptr);
        // The first word is empty only when nothing but whitespace stood
        // on the line.
        FUZZ_CHECK((argv[0][0] == '\0') == (skip == line.size()));
    }
    FUZZ_CHECK(line == copy);

    strfreev(argv);
    std::free(copy);
    return 0;
}
