// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The version record, and nothing else.
#include "tobri.h"

// A writable pointer to a read-only string: the pointer lands in .data,
// the text in .rodata.
extern "C" {
const char *__version__ = "rexported";
}
