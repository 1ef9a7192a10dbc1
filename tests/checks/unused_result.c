/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* Compiled as C and as C++ by unused_result_check.cmake, once per case:
 *
 *   (none)              every result is kept: compiles without a warning
 *   DROP_STRJOIN        strjoin's result is dropped: a warning
 *   DROP_DELETE_NODE    dlist_delete_node's result is dropped: a warning
 *   WITHOUT_HAS_ATTRIBUTE
 *                       a compiler without __has_attribute: the marker
 *                       still comes from __GNUC__
 *   WITHOUT_ATTRIBUTES  a compiler with neither, nor the standard
 *                       attribute: the marker is empty and the header
 *                       still compiles
 */
#if defined(WITHOUT_HAS_ATTRIBUTE) || defined(WITHOUT_ATTRIBUTES)
#undef __has_attribute
#endif
#if defined(WITHOUT_ATTRIBUTES)
#undef __GNUC__
#undef __has_cpp_attribute
#undef __has_c_attribute
#endif

#include "tobri.h"

#define TOBRI_TEXT(x) #x
#define TOBRI_EXPANDED(x) TOBRI_TEXT(x)
#if defined(WITHOUT_ATTRIBUTES)
typedef char
    marker_is_empty[sizeof TOBRI_EXPANDED(TOBRI_WARN_UNUSED_RESULT) == 1 ? 1
                                                                         : -1];
#endif

int grow_and_shrink(char *text, dlist *list);

int grow_and_shrink(char *text, dlist *list)
{
#if defined(DROP_STRJOIN)
    strjoin(text, "more");
#else
    char *grown = strjoin(text, "more");
    if (grown)
        text = grown;
#endif
#if defined(DROP_DELETE_NODE)
    dlist_delete_node(list, list);
#else
    list = dlist_delete_node(list, list);
#endif
    mfree(text);
    return list != 0;
}
