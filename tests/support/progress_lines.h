/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// The three progress lines that module_open writes, exactly. They are
// written out here rather than taken from the library, as they are what the
// tests check it against; module_open(3) is where users read them.
#pragma once

#include <string>

// Before the first attempt, when LD_LIBRARY_PATH is set.
inline std::string line1(const std::string &name, const std::string &value)
{
    return "INFO - tobri searching for plugin " + name +
           " in LD_LIBRARY_PATH: " + value + "\n";
}

// After a failed first attempt, when LD_LIBRARY_PATH is set.
inline std::string line2(const std::string &name, const std::string &value)
{
    return "Error loading plugin " + name + " from " + value +
           ", trying default path\n";
}

// After a failed first attempt, always.
inline std::string line3(const std::string &name)
{
    return "INFO - tobri searching for plugin " + name +
           " in /usr/lib/plugins\n";
}
