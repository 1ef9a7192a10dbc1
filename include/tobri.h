/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/*
 * tobri.h - support routines for plugin-extended C and C++ applications.
 *
 * Conventions
 *
 *  1. Ownership. The caller owns every block that a function returns and
 *     gives it back exactly once, with the function that the table below
 *     names. Strings passed in to be read, and items stored in a list,
 *     always stay the caller's.
 *
 *  2. Release table.
 *
 *       handed out by                          given back with
 *       ------------------------------------   -----------------------
 *       strconcat, strjoin (a string)          mfree
 *       strsplit, create_cmdline_args          strfreev
 *         (a NULL-terminated string vector)
 *       dlist_append, dlist_prepend (a node)   dlist_delete_node
 *       module_open (a module handle)          module_close
 *       __version__                            never released
 *
 *     Every block comes straight from the C library's malloc or realloc,
 *     with no header and no pool: mfree and free are interchangeable, and
 *     a block from the host's own malloc may be given to strjoin.
 *
 *  3. Failure. A function that can fail returns NULL (and stores a count
 *     of 0 where it returns a count). There are no error codes and no
 *     error state to query. A call that fails part-way gives back every
 *     block that it obtained before it returns.
 *
 *  4. Sizes. A string that the library builds lies in a block of exactly
 *     its length plus one byte; a string vector's array has exactly one
 *     slot more than it has strings.
 *
 *  5. Whitespace is what isspace() reports in the calling thread's locale
 *     for the byte taken as a signed char (0x80..0xFF are passed as -128..-1).
 *     0xFF is passed as -1, which is EOF: it is never whitespace, in any
 *     locale. In the POSIX locale: space, \t, \n, \v, \f and \r.
 *     Built with musl: the byte as an unsigned char, and those six bytes
 *     in every locale.
 *
 *  6. Threads. The library keeps no state, starts no threads and takes no
 *     locks. Calls on different data may run concurrently; calls that touch
 *     the same string, vector or list must not overlap.
 *
 *  7. Output. Only module_open writes, and only to stderr. Loading or
 *     unloading the library runs none of its code.
 */
#ifndef TOBRI_H
#define TOBRI_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(TOBRI_BUILDING) && defined(__GNUC__)
#define TOBRI_EXTERN __attribute__((visibility("default")))
#else
#define TOBRI_EXTERN /* nothing */
#endif

/* The version of this header, for tests at compile time. The library's
 * __version__ does not carry it. */
#define TOBRI_VERSION_MAJOR 1
#define TOBRI_VERSION_MINOR 2
#define TOBRI_VERSION_PATCH 0
#define TOBRI_VERSION_STRING "1.2.0"

/* Marks the functions whose result must be kept: dropping it leaks a block
 * or a handle, or loses the list. [[nodiscard]] where the language has it
 * (C++17, C23), so that a (void) cast silences the warning, which GCC's
 * warn_unused_result does not allow; that attribute elsewhere. For GCC and
 * clang (both define __GNUC__); any other compiler gets the plain
 * declarations. It opens each declaration, where the standard attribute
 * must stand. __has_cpp_attribute and its kin are tested in lines of their
 * own, since a preprocessor that lacks them cannot parse them. */
#if !defined(__GNUC__)
/* the plain declarations */
#elif defined(__cplusplus) && __cplusplus >= 201703L &&                        \
    defined(__has_cpp_attribute)
#if __has_cpp_attribute(nodiscard) >= 201603L
#define TOBRI_WARN_UNUSED_RESULT [[nodiscard]]
#endif
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) &&                    \
    __STDC_VERSION__ > 201710L && defined(__has_c_attribute)
#if __has_c_attribute(nodiscard)
#define TOBRI_WARN_UNUSED_RESULT [[nodiscard]]
#endif
#endif
#if !defined(TOBRI_WARN_UNUSED_RESULT) && defined(__GNUC__)
#define TOBRI_WARN_UNUSED_RESULT __attribute__((warn_unused_result))
#endif
#ifndef TOBRI_WARN_UNUSED_RESULT
#define TOBRI_WARN_UNUSED_RESULT /* nothing */
#endif

/* Name the function that gives a result back, so that GCC 11 and later
 * warn where it goes to another one (-Wmismatched-dealloc: free or mfree on
 * a string vector, strfreev on a string) and -fanalyzer follows it to its
 * release. A string may go to free as well as to mfree. Only the pairing is
 * declared, not the plain malloc attribute, which would also claim that the
 * result aliases nothing: a vector points to live strings, and strjoin may
 * return its argument. Clang reports __has_attribute(malloc) but rejects
 * this form, so the test is on the compiler's version. The pairing also
 * makes GCC warn on mfree of a block from the host's own malloc, which is
 * correct at run time: give such a block back with free. The library
 * itself, which builds what it hands out from malloc, goes without. */
#if defined(__GNUC__) && __GNUC__ >= 11 && !defined(__clang__) &&              \
    !defined(__INTEL_COMPILER) && !defined(TOBRI_BUILDING)
#define TOBRI_DEALLOC_MFREE                                                    \
    __attribute__((__malloc__(mfree, 1), __malloc__(__builtin_free, 1)))
#define TOBRI_DEALLOC_STRFREEV __attribute__((__malloc__(strfreev, 1)))
#else
#define TOBRI_DEALLOC_MFREE    /* nothing */
#define TOBRI_DEALLOC_STRFREEV /* nothing */
#endif

/* The version string, "rexported". Readable at once after loading; no
 * function reads or changes it. */
/* The name is the library's contract, reserved or not: clang's
 * -Wreserved-identifier (in -Weverything) is silenced for it alone. */
#if defined(__clang__) && defined(__has_warning)
#if __has_warning("-Wreserved-identifier")
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreserved-identifier"
#endif
#endif
TOBRI_EXTERN extern const char *__version__;
#if defined(__clang__) && defined(__has_warning)
#if __has_warning("-Wreserved-identifier")
#pragma clang diagnostic pop
#endif
#endif

/* clang counts the standard attribute syntax as C++98-incompatible, in C
 * as well, under -Weverything; the declarations below are new enough. */
#if defined(__clang__) && defined(__has_warning)
#if __has_warning("-Wc++98-compat")
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wc++98-compat"
#define TOBRI_POP_CXX98_COMPAT
#endif
#endif

/* ---- Release ----------------------------------------------------------- */

/* Releases one heap block with free(). NULL is ignored and calls nothing. */
TOBRI_EXTERN void mfree(void *ptr);

/* ---- Plugin modules ---------------------------------------------------- */

/* Opens a plugin module with dlopen(name, flags). If that fails, tries once
 * more with "/usr/lib/plugins/" followed by name, with the same flags.
 * Returns the loader's handle, or NULL when neither attempt opened it;
 * dlerror() then describes the last attempt made.
 *
 * Writes progress lines to stderr: one before the first attempt when
 * LD_LIBRARY_PATH is set, and one or two when that attempt fails;
 * module_open(3) gives their texts. LD_LIBRARY_PATH is only reported; the
 * library does not search it.
 *
 * A name that would make the fallback path PATH_MAX bytes or longer skips
 * the second attempt and yields NULL. A NULL name is passed to dlopen as
 * NULL (the main program's handle) and printed as "(null)".
 *
 * flags should hold RTLD_LAZY or RTLD_NOW. The library's dlopen carries no
 * symbol version, so the loader binds it to the C library's oldest one; on
 * i386 that is dlopen@GLIBC_2.0, which takes flags with neither of them as
 * RTLD_LAZY, while elsewhere (and for the host's own dlopen) they fail.
 * Built with musl, flags with neither open a module. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN void *module_open(const char *name,
                                                        int flags);

/* Returns dlsym(handle, symbol) unchanged: NULL when the module has no such
 * symbol. handle must be open. Writes nothing. */
TOBRI_EXTERN void *module_symbol(void *handle, const char *symbol);

/* Returns dlclose(handle) unchanged: 0 when closed, non-zero on failure.
 * handle must be open and is not used again. Writes nothing. */
TOBRI_EXTERN int module_close(void *handle);

/* ---- String building and trimming -------------------------------------- */

/* Returns a new string holding a followed by b, in a block of exactly
 * strlen(a) + strlen(b) + 1 bytes; release it with mfree. Neither argument
 * is written. Returns NULL when the block cannot be had, or when either
 * argument is NULL. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN TOBRI_DEALLOC_MFREE char *
strconcat(const char *a, const char *b);

/* Grows the caller's heap string `first` to hold first, one space and
 * `second`, resizing its block with realloc to exactly the new length plus
 * one byte. On success the block is taken over: use only the returned
 * pointer, which may differ from `first`, and release it with mfree.
 * `second` may be `first` itself or point into the string `first`, up to
 * its terminator (not into spare bytes of the block behind it).
 * Returns NULL, with `first` unchanged and still the caller's, when either
 * argument is NULL or the block cannot be resized. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN TOBRI_DEALLOC_MFREE char *
strjoin(char *first, const char *second);

/* Removes the last byte of s in place, as chop does in text-processing
 * languages; it is the counterpart of strchomp. The empty string is left
 * as it is. Returns s; NULL for NULL. */
TOBRI_EXTERN char *strchop(char *s);

/* Removes the trailing run of whitespace from s in place, overwriting every
 * byte of the run with NUL. Leading and inner whitespace stay. Returns s;
 * NULL for NULL. */
TOBRI_EXTERN char *strchomp(char *s);

/* ---- String splitting and string vectors ------------------------------- */

/* Releases every string of v in order, then the array itself, with mfree.
 * NULL is ignored. (Declared first: the vectors below name it.) */
TOBRI_EXTERN void strfreev(char **v);

/* Splits s at every occurrence of the whole string delim into a new
 * NULL-terminated vector of new strings. Back-to-back copies of delim
 * separate like one; a leading or trailing run yields one empty string at
 * that end. Every input yields at least one string ("" yields {""}).
 * Release the vector with strfreev.
 * Returns NULL, with nothing left allocated, when an allocation fails, when
 * delim is empty, or when either argument is NULL. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN TOBRI_DEALLOC_STRFREEV char **
strsplit(const char *s, const char *delim);

/* ---- Command-line argument vectors ------------------------------------- */

/* Skips the leading whitespace of line and splits the rest at single
 * spaces (runs of spaces count as one) with strsplit. There is no quoting
 * and no escaping. Stores the number of strings in *argc and returns the
 * vector, whose slot argv[*argc] is NULL; release it with strfreev.
 * An empty or all-whitespace line yields {""} and a count of 1.
 * Returns NULL and stores 0 on failure, or when line is NULL; returns NULL
 * and stores nothing when argc is NULL. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN TOBRI_DEALLOC_STRFREEV char **
create_cmdline_args(const char *line, int *argc);

/* ---- Singly linked list ------------------------------------------------ */

/* A list is a pointer to its first node; NULL is the empty list. The nodes
 * belong to the list and the list to the caller holding its first node;
 * store the result of dlist_append, of dlist_prepend (when not NULL) and of
 * dlist_delete_node as the list. Items are stored by pointer: the list
 * never reads through them nor releases them, and they stay the caller's.
 * Each node is one malloc'ed block, released only by dlist_delete_node.
 *
 * dlist_prepend takes constant time. dlist_append walks the whole list, so
 * it takes time linear in the list's length and building n nodes with it
 * costs O(n^2): prepend instead where order allows.
 */
typedef struct dlist {
    void *data;
    struct dlist *next;
} dlist;

/* Compares a stored item (first) with the caller's value (second); returns
 * 0 for a match. It runs inside dlist_find_custom, on the caller's thread,
 * and must return to it: neither longjmp out of it nor let a C++ exception
 * leave it (a C++ comparison is best noexcept). The library is not built to
 * be unwound through, and leaving it any other way is undefined. */
typedef int (*dlist_compare_func)(const void *item, const void *value);

/* Adds data at the end. Returns the list's first node: list itself, or the
 * new node when list is NULL. If no node can be allocated, returns list
 * unchanged (NULL for the empty list); dlist_append(3), ERRORS, says how
 * to tell whether the item was added. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN dlist *dlist_append(dlist *list,
                                                          void *data);

/* Adds data at the front. Returns the new node, now the first; NULL when no
 * node can be allocated, leaving list untouched. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN dlist *dlist_prepend(dlist *list,
                                                           void *data);

/* Returns node->next; NULL for NULL. */
TOBRI_EXTERN dlist *dlist_next(dlist *node);

/* Returns the last node of the list from list on; NULL for NULL. */
TOBRI_EXTERN dlist *dlist_last_node(dlist *list);

/* Returns the first node from list on whose data is the pointer data;
 * NULL when there is none. */
TOBRI_EXTERN dlist *dlist_find(dlist *list, const void *data);

/* Returns the first node from list on for which cmp(node->data, value)
 * returns 0, calling cmp once per node visited, in list order; NULL when
 * none matches, when list is NULL or when cmp is NULL (cmp is not called). */
TOBRI_EXTERN dlist *dlist_find_custom(dlist *list, const void *value,
                                      dlist_compare_func cmp);

/* Unlinks node from list, if it is there, and releases it with mfree; the
 * node is released even when it is not in the list. Its data is not
 * released. Returns the list's first node after the call. A NULL node
 * releases nothing and changes nothing. */
TOBRI_WARN_UNUSED_RESULT TOBRI_EXTERN dlist *dlist_delete_node(dlist *list,
                                                               dlist *node);

#ifdef TOBRI_POP_CXX98_COMPAT
#undef TOBRI_POP_CXX98_COMPAT
#pragma clang diagnostic pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* TOBRI_H */
