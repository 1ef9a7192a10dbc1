// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// strconcat and strjoin: the result's bytes and the exact block sizes, with
// the second string drawn apart or from inside the first.
#include "harness.h"
#include "tobri.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>

namespace
{

fuzz::AllocLog alloc_log;

// A heap copy of s in a block of s.size() + 1 + slack bytes; the slack is
// filled with a pattern that no result may show.
char *heap_string(const std::string &s, size_t slack)
{
    auto *p = static_cast<char *>(std::malloc(s.size() + 1 + slack));
    FUZZ_CHECK(p);
    std::memcpy(p, s.c_str(), s.size() + 1);
    std::memset(p + s.size() + 1, 'Z', slack);
    return p;
}

void check_concat(const std::string &a, const std::string &b, bool null_a,
                  bool null_b, bool same)
{
    char *pa = heap_string(a, 0);
    char *pb = same ? pa : heap_string(b, 0);
    const std::string &second = same ? a : b;

    alloc_log.arm();
    char *out = strconcat(null_a ? nullptr : pa, null_b ? nullptr : pb);
    alloc_log.disarm();

    if (null_a || null_b) {
        FUZZ_CHECK(out == nullptr);
        FUZZ_CHECK(alloc_log.size() == 0);
    } else {
        const std::string want = a + second;
        FUZZ_CHECK(out != pa && out != pb);
        FUZZ_CHECK(std::string(out) == want);
        fuzz::check_block(out, want.size() + 1);
        FUZZ_CHECK(alloc_log.size() == 1 && !alloc_log[0].release &&
                   alloc_log[0].block == out &&
                   alloc_log[0].size == want.size() + 1);
    }
    FUZZ_CHECK(a == pa && second == pb);
    mfree(out);
    if (!same)
        std::free(pb);
    std::free(pa);
}

// inside: the second string is the tail of the first from `offset` on
// (offset == first.size() is its terminator: the empty string).
void check_join(const std::string &a, const std::string &b, size_t slack,
                bool null_a, bool null_b, bool inside, size_t offset)
{
    char *first = heap_string(a, slack);
    char *other = heap_string(b, 0);
    const char *second = inside ? first + offset : other;
    const std::string second_text = inside ? a.substr(offset) : b;

    alloc_log.arm();
    char *out = strjoin(null_a ? nullptr : first, null_b ? nullptr : second);
    alloc_log.disarm();

    if (null_a || null_b) {
        // Nothing touched: the first string is still the caller's, whole.
        FUZZ_CHECK(out == nullptr);
        FUZZ_CHECK(alloc_log.size() == 0);
        FUZZ_CHECK(a == first);
        fuzz::check_block(first, a.size() + 1 + slack);
        std::free(first);
    } else {
        const std::string want = a + " " + second_text;
        FUZZ_CHECK(out != nullptr);
        FUZZ_CHECK(std::string(out) == want);
        fuzz::check_block(out, want.size() + 1);
        // One resize: under ASan a new block of the exact size, then the
        // old one released (or nothing released when it stayed in place).
        FUZZ_CHECK(alloc_log.size() >= 1 && alloc_log.size() <= 2);
        FUZZ_CHECK(!alloc_log[0].release && alloc_log[0].block == out &&
                   alloc_log[0].size == want.size() + 1);
        if (alloc_log.size() == 2)
            FUZZ_CHECK(alloc_log[1].release && alloc_log[1].block == first);
        mfree(out);
    }
    FUZZ_CHECK(b == other);
    std::free(other);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const uint8_t mode = in.ConsumeIntegral<uint8_t>();
    const size_t slack = in.ConsumeIntegralInRange<size_t>(0, 64);
    const uint16_t where = in.ConsumeIntegral<uint16_t>();
    const std::string a = fuzz::c_string(in.ConsumeRandomLengthString(4096));
    const std::string b = fuzz::c_string(in.ConsumeRemainingBytesAsString());

    const bool null_a = (mode & 0x07) == 1;
    const bool null_b = (mode & 0x07) == 2;
    check_concat(a, b, null_a, null_b, (mode & 0x08) != 0);
    check_join(a, b, slack, null_a, null_b, (mode & 0x10) != 0,
               where % (a.size() + 1));
    return 0;
}
