/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// The edit of tools/unversion_symbols.cpp on a file's bytes in memory, so
// that the tool, its tests and its fuzz target run the same code.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace unversion
{

// Gives each named undefined dynamic symbol of the ELF image no version,
// and unlinks the version requirements that no symbol uses any more.
// Every offset and size read from the image is checked against it, and
// the sections used must lie inside it without overlapping another
// section, before anything is changed.
//
// Returns true when the image was understood and every name was found;
// `changed` then says whether a byte changed. Returns false with the
// reason in `error` otherwise, leaving the image as it was.
bool edit(std::vector<unsigned char> &image, const std::set<std::string> &names,
          bool &changed, std::string &error);

} // namespace unversion
