/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* Compiled as C23 and as C++17, by GCC and by clang, by
 * nodiscard_check.cmake:
 *
 *   (none)   the result is dropped through a (void) cast: no diagnostic
 *   DROP     the result is dropped without one: a warning
 */
#include "tobri.h"

dlist *forget_node(dlist *list, dlist *node);

dlist *forget_node(dlist *list, dlist *node)
{
#if defined(DROP)
    dlist_delete_node(list, node);
#else
    (void)dlist_delete_node(list, node);
#endif
    return list;
}
