/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// A copy of a string in a heap block of its own from malloc, exactly its
// length + 1 bytes unless a larger block is asked for: a read past the
// terminator leaves the block, where ASan and valgrind see it (a
// std::string keeps short strings inside itself and may have spare
// capacity behind the terminator). The block is freed when the owner goes;
// release() hands it over, e.g. to strjoin, which resizes it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

struct FreeBlock {
    void operator()(char *p) const
    {
        std::free(p);
    }
};

using HeapString = std::unique_ptr<char, FreeBlock>;

// `s` in a block of max(size, s.size() + 1) bytes.
inline HeapString heap_string(const std::string &s, size_t size = 0)
{
    size = std::max(size, s.size() + 1);
    auto *block = static_cast<char *>(std::malloc(size));
    if (block)
        std::memcpy(block, s.c_str(), s.size() + 1);
    return HeapString(block);
}
