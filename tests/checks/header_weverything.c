/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* The public header under clang -Weverything -Werror, through -I as
 * pkg-config gives it, as C and as C++: nothing in it warns. Valid C and
 * C++ of every standard, so that any warning is the header's. */
#include "tobri.h"

int main(void)
{
    return __version__[0] == 0x72 ? 0 : 1;
}
