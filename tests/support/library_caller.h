/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Who made a call: for test doubles that count only libtobri's calls.
#pragma once

namespace library_caller
{

// Whether the code at return address `caller` belongs to libtobri. Safe to
// call before the C library or a sanitizer runtime is set up.
bool called_by_library(const void *caller);

} // namespace library_caller
