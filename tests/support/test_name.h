/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// A GoogleTest parameter name made from a case's label: every byte that is
// not a letter or a digit becomes '_'.
#pragma once

#include <cctype>
#include <string>

inline std::string test_name(const char *label)
{
    std::string id;
    for (const char *p = label; *p; ++p)
        id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return id;
}
