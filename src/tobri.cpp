// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Every exported function of libtobri.
//
// Built as C++17 without exceptions, RTTI or the C++ runtime: the library
// needs libc and nothing else. Calls from one exported function to another
// go through the exported symbol, so a host that interposes one of them
// sees every use of it.
#include "tobri.h"

#include <ctype.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- Release ----------------------------------------------------------- */

extern "C" TOBRI_EXTERN void mfree(void *ptr)
{
    if (ptr)
        free(ptr);
}

/* ---- Plugin modules ---------------------------------------------------- */

namespace
{

// TOBRI_PLUGIN_DIR comes from the build, which gives the same directory to
// tobri.pc and the CMake package.
constexpr char plugin_dir[] = TOBRI_PLUGIN_DIR "/";

// The text that a progress line shows for a name: "(null)" spelled out.
const char *name_or_null_text(const char *s)
{
    return s ? s : "(null)";
}

// Writes the parts, which end in a newline, to stderr as one line: joined
// in a block of their own and handed to fwrite at once, so that the line
// is one write among other threads' output. fprintf would take the most
// stack of any call here: the GNU C library formats output to an
// unbuffered stream in an 8 KiB buffer on the stack. Without memory the
// parts go out one by one, under the stream's lock.
template <size_t N>
void write_line(const char *const (&parts)[N])
{
    size_t lens[N];
    size_t total = 0;
    for (size_t i = 0; i < N; ++i)
        total += lens[i] = strlen(parts[i]);
    char *line = static_cast<char *>(malloc(total));
    if (line) {
        char *at = line;
        for (size_t i = 0; i < N; ++i) {
            memcpy(at, parts[i], lens[i]);
            at += lens[i];
        }
        // A line that stderr cannot take is lost; the caller goes on.
        (void)fwrite(line, 1, total, stderr);
        mfree(line);
        return;
    }
    flockfile(stderr);
    for (size_t i = 0; i < N; ++i)
        (void)fputs(parts[i], stderr);
    funlockfile(stderr);
}

// module_open's progress lines.
enum class Progress { Searching, Retrying, Fallback };

// Writes module_open's progress line of the given kind. Out of line, so
// that the parts of a line are not in module_open's frame while it calls
// dlopen.
__attribute__((noinline)) void write_progress(Progress kind, const char *name,
                                              const char *search_path)
{
    name = name_or_null_text(name);
    switch (kind) {
    case Progress::Searching:
        write_line({"INFO - tobri searching for plugin ", name,
                    " in LD_LIBRARY_PATH: ", search_path, "\n"});
        break;
    case Progress::Retrying:
        write_line({"Error loading plugin ", name, " from ", search_path,
                    ", trying default path\n"});
        break;
    case Progress::Fallback:
        write_line({"INFO - tobri searching for plugin ", name,
                    " in " TOBRI_PLUGIN_DIR "\n"});
        break;
    }
}

// The second attempt of module_open: name inside the plugin directory.
// The path must fit PATH_MAX with its terminator; a longer one is never
// tried. Out of line, so that the path's 4 KiB of stack are taken only
// here, not also while module_open writes its progress lines.
__attribute__((noinline)) void *open_in_plugin_dir(const char *name, int flags)
{
    char path[PATH_MAX];
    size_t dir_len = sizeof plugin_dir - 1;
    size_t name_len = strlen(name);
    if (name_len >= sizeof path - dir_len)
        return nullptr;
    memcpy(path, plugin_dir, dir_len);
    memcpy(path + dir_len, name, name_len + 1);
    return dlopen(path, flags);
}

} // namespace

extern "C" TOBRI_EXTERN void *module_open(const char *name, int flags)
{
    const char *search_path = getenv("LD_LIBRARY_PATH");

    if (search_path)
        write_progress(Progress::Searching, name, search_path);

    void *handle = dlopen(name, flags);
    if (handle)
        return handle;

    if (search_path)
        write_progress(Progress::Retrying, name, search_path);
    write_progress(Progress::Fallback, name, search_path);

    // No path can be made from no name.
    if (!name)
        return nullptr;
    return open_in_plugin_dir(name, flags);
}

extern "C" TOBRI_EXTERN void *module_symbol(void *handle, const char *symbol)
{
    return dlsym(handle, symbol);
}

extern "C" TOBRI_EXTERN int module_close(void *handle)
{
    return dlclose(handle);
}

/* ---- String building and trimming -------------------------------------- */

namespace
{

// a + b + extra, or false when that does not fit size_t: every size that
// the library adds up goes through here. The empty asm hides where a and b
// come from. GCC takes no object to be larger than PTRDIFF_MAX, so it
// takes two string lengths to fit when added and drops the test; yet a
// 32-bit process can map a string longer than that.
bool add_sizes(size_t a, size_t b, size_t extra, size_t *sum)
{
    asm("" : "+r"(a), "+r"(b));
    return !__builtin_add_overflow(a, b, sum) &&
           !__builtin_add_overflow(*sum, extra, sum);
}

// The library's whitespace test, for strchomp and create_cmdline_args:
// isspace() of the byte as an unsigned char, in the calling thread's
// locale, except 0xFF, which is never whitespace. That is what isspace()
// reports for the byte taken as a signed char, where 0xFF is EOF, and it
// needs nothing but the C library's isspace(). Inline, so that where the
// C library's isspace() reads a table, the compiler can look the table up
// once per call rather than once per byte. Both tests are made, with &
// rather than &&, which lays the loops out as one straight run: strchomp
// took a quarter longer with &&.
inline bool is_space(char c)
{
    return (isspace(static_cast<unsigned char>(c)) != 0) & (c != '\xff');
}

} // namespace

extern "C" TOBRI_EXTERN char *strconcat(const char *a, const char *b)
{
    if (!a || !b)
        return nullptr;
    size_t a_len = strlen(a);
    size_t b_len = strlen(b);
    size_t size;
    if (!add_sizes(a_len, b_len, 1, &size))
        return nullptr;
    char *out = static_cast<char *>(malloc(size));
    if (!out)
        return nullptr;
    memcpy(out, a, a_len);
    memcpy(out + a_len, b, b_len);
    out[a_len + b_len] = '\0';
    return out;
}

extern "C" TOBRI_EXTERN char *strjoin(char *first, const char *second)
{
    if (!first || !second)
        return nullptr;
    size_t first_len = strlen(first);
    size_t second_len = strlen(second);
    size_t size;
    if (!add_sizes(first_len, second_len, 2, &size))
        return nullptr;

    // A second string inside the first moves with the block, so it is
    // found again by its offset once the block has been resized.
    auto first_at = reinterpret_cast<uintptr_t>(first);
    auto second_at = reinterpret_cast<uintptr_t>(second);
    bool inside = second_at >= first_at && second_at <= first_at + first_len;
    size_t offset = second_at - first_at;

    char *out = static_cast<char *>(realloc(first, size));
    if (!out)
        return nullptr;
    const char *source = inside ? out + offset : second;
    // The copy reads only bytes before index first_len, where the space
    // goes, and writes only after it.
    memmove(out + first_len + 1, source, second_len);
    out[first_len] = ' ';
    out[first_len + 1 + second_len] = '\0';
    return out;
}

extern "C" TOBRI_EXTERN char *strchop(char *s)
{
    if (!s)
        return nullptr;
    size_t len = strlen(s);
    if (len > 0)
        s[len - 1] = '\0';
    return s;
}

extern "C" TOBRI_EXTERN char *strchomp(char *s)
{
    if (!s)
        return nullptr;
    size_t len = strlen(s);
    if (len == 0)
        return s;
    // The run is measured first and then overwritten. The loop tests a
    // byte before anything else and stores nothing, so the compiler looks
    // the locale's table up once, before the loop.
    char *end = s + len;
    char *run = end;
    while (is_space(run[-1]) && --run != s) {
    }
    if (run != end)
        memset(run, '\0', size_t(end - run));
    return s;
}

/* ---- String splitting and string vectors ------------------------------- */

namespace
{

// A delimiter of up to compared_inline bytes is compared in a loop of its
// own: most delimiters are no longer, and over so few bytes the loop is
// quicker than a call.
constexpr size_t compared_inline = 16;

// Of a longer delimiter the loop compares the first long_head bytes, and
// strncmp the rest: its vector compare wins over the loop's bytes, and the
// loop still turns most false candidates away. With 16 bytes in the loop,
// a 64-byte delimiter between short pieces took 1.2 times as long as a
// walk with strstr.
constexpr size_t long_head = 4;

// The first block of the rest that agreement() hands to strncmp; each next
// block is twice as long, so that a long agreement takes few calls and its
// length is known to within a factor of two.
constexpr size_t first_block = 64;

// Compares the bytes from *at up to len of pos and delim, block by block,
// at the C library's speed. At a difference it sets *at to the last byte of
// the block that holds it, which is less than len, and returns false. The
// input's terminator is a difference too: strncmp stops there, since the
// delimiter holds no NUL, and reads nothing behind it.
__attribute__((noinline)) bool rest_agrees(const char *pos, const char *delim,
                                           size_t len, size_t *at)
{
    size_t block = first_block;
    for (size_t i = *at; i < len; i += block, block *= 2) {
        if (block > len - i)
            block = len - i;
        if (strncmp(pos + i, delim + i, block) != 0) {
            *at = i + block - 1;
            return false;
        }
    }
    return true;
}

// How far pos agrees with the len bytes of delim, whose first byte the
// caller has found at pos: len when pos begins with the whole delimiter;
// otherwise less than len and no less than the bytes that agree, exactly
// their number when the loop finds the difference, and less than twice it
// plus first_block when strncmp does. Each byte is compared once, and nothing
// behind a difference, so nothing behind pos's terminator, is read.
inline __attribute__((always_inline)) size_t
agreement(const char *pos, const char *delim, size_t len)
{
    size_t head = len <= compared_inline ? len : long_head;
    for (size_t i = 1; i < head; ++i) {
        if (pos[i] != delim[i])
            return i;
    }
    size_t at = head;
    return head == len || rest_agrees(pos, delim, len, &at) ? len : at;
}

// The first byte after the separation that begins at match: the
// occurrence itself and every copy of the delimiter right behind it.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): match lies in the
// input and delim is the delimiter; the names keep them apart.
inline __attribute__((always_inline)) const char *
skip_separation(const char *match, const char *delim, size_t len)
{
    const char *pos = match + len;
    while (*pos == *delim && agreement(pos, delim, len) == len)
        pos += len;
    return pos;
}
// NOLINTEND(bugprone-easily-swappable-parameters)

// What a false candidate is charged besides the bytes that agree: the
// calls that found it and compared it, in bytes that the C library's
// vector scans get past in the same time, about.
constexpr size_t candidate_charge = 64;

// False candidates may cost a 1/candidate_share part of the bytes that the
// pass has moved past, plus the delimiter's length and a margin, before
// the pass searches another way.
constexpr size_t candidate_share = 16;
constexpr size_t candidate_margin = 1024;

// How a pass finds candidates: by the delimiter's first byte, then by a
// later byte of it that differs from the first (a delimiter of up to
// compared_inline bytes that has one), then with the C library's
// substring search over the whole rest.
enum class Way { first_byte, other_byte, whole };

// One pass's search for the delimiter, from the input's first byte on.
struct DelimSearch {
    const char *delim;
    size_t len;         // of delim, at least 1
    const char *origin; // where the pass began to search the way it does
    size_t spent = 0;   // what false candidates have cost it since then
    size_t other = 0;   // the byte of delim that Way::other_byte scans for
    Way way = Way::first_byte;
};

// The last byte of a short delimiter that differs from its first, or 0
// when there is none (every byte the same, or a long delimiter).
size_t other_byte_of(const char *delim, size_t len)
{
    if (len > compared_inline)
        return 0;
    size_t at = len - 1;
    while (at > 0 && delim[at] == delim[0])
        --at;
    return at;
}

// Charges a false candidate, agreeing with the delimiter for `same` bytes,
// to the pass, whose scan has got past the byte at `scanned`, and says
// whether the pass has now spent what it may on false candidates this way;
// if so, the search goes on the next way, afresh from behind `scanned`.
// Out of line: most splits never get here.
__attribute__((noinline)) bool
charge_false_candidate(DelimSearch &search, const char *scanned, size_t same)
{
    search.spent += same + candidate_charge;
    size_t moved = size_t(scanned + 1 - search.origin);
    if (search.spent <= moved / candidate_share + search.len + candidate_margin)
        return false;
    if (search.way == Way::first_byte)
        search.other = other_byte_of(search.delim, search.len);
    search.way = search.way == Way::first_byte && search.other ? Way::other_byte
                                                               : Way::whole;
    search.origin = scanned + 1;
    search.spent = 0;
    return true;
}

// The first byte at or after pos that is c, or the input's terminator,
// end, which is nullptr while unknown. memchr is quicker where the
// terminator is known.
inline __attribute__((always_inline)) const char *
first_byte_at(const char *pos, const char *end, char c)
{
    if (!end)
        return strchrnul(pos, c);
    const void *at = memchr(pos, c, size_t(end - pos));
    return at ? static_cast<const char *>(at) : end;
}

// How far ahead of a search that goes from call to call the input is
// asked for.
constexpr uintptr_t read_ahead = 512;

// Asks for the input read_ahead bytes on from pos, which may lie behind
// its end: a prefetch never faults. glibc's strstr, called every few dozen
// bytes on an input that is not in the caches, took half as long again in
// most runs without it: the processor's own prefetching fell behind.
inline __attribute__((always_inline)) void prefetch_ahead(const char *pos)
{
    // The address may lie past the end of the input, where pointer
    // arithmetic may not reach: it is formed as an integer, for a hint.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    __builtin_prefetch(reinterpret_cast<const void *>(
        reinterpret_cast<uintptr_t>(pos) + read_ahead));
}

// The leftmost occurrence of the delimiter, of len bytes, at or after pos,
// or the input's terminator when there is none; end is that terminator, or
// nullptr while it is unknown. Both passes of strsplit search with it, so
// both find the same occurrences.
//
// Candidates are found by the delimiter's first byte, which is far quicker
// than a general substring search over the short distances of most splits.
// A false candidate costs a comparison of up to len bytes, though, and an
// input can be made of little else ('a' x n split at 'a' x m + 'b'). So
// each false candidate is charged the bytes that agree plus
// candidate_charge, and once the false candidates of a pass have cost more
// than a sixteenth of the bytes that the pass has moved past, plus len and
// a margin, the pass searches another way. A short delimiter whose first
// byte is common in the input (", " between items that hold commas) is
// searched next by its last byte that differs from the first, on the same
// terms, counted afresh: that byte is often rare where the first is not,
// and then each call of the scan finds an occurrence, in less time than a
// call of strstr. After that, or for another delimiter at once, the
// rest of the pass is one strstr per occurrence. Until then the pass has
// scanned the bytes it moved past, at the speed of memchr, and spent at
// most a sixteenth more on false candidates: at most 17/16 of a scan of
// those bytes, which strstr reads too, plus the bounded rest. So no input
// costs a pass more than about 1.07 times a walk with strstr, plus a
// constant (the benchmark's family "edge" places false candidates at that
// bound), and a pass takes linear time wherever strstr does.
//
// Both passes hand over to strstr, the end known or not, so that neither
// costs more than a walk with strstr: memmem, which a known end allows, is
// the quicker of glibc's two on some inputs and several times slower on
// near misses of a long delimiter.
template <bool one_byte>
inline __attribute__((always_inline)) const char *
next_occurrence(DelimSearch &search, const char *pos, const char *end,
                size_t len)
{
    const char *delim = search.delim;
    // A one-byte delimiter has no false candidates: its search never goes
    // past the first way, and its copy has no code for the others.
    if (one_byte || search.way == Way::first_byte) {
        for (;; ++pos) {
            pos = first_byte_at(pos, end, *delim);
            if (!*pos)
                return pos;
            size_t same = agreement(pos, delim, len);
            if (same == len)
                return pos;
            if (charge_false_candidate(search, pos, same))
                break;
        }
        ++pos;
    }
    if (search.way == Way::other_byte) {
        // A candidate begins `other` bytes before the byte found, and not
        // before pos; the bytes up to the one found are the input's.
        const size_t other = search.other;
        for (size_t i = 0; i < other; ++i) {
            if (!pos[i])
                return pos + i;
        }
        for (const char *at = pos + other;; ++at) {
            at = first_byte_at(at, end, delim[other]);
            if (!*at)
                return at;
            const char *start = at - other;
            size_t same = *start == *delim ? agreement(start, delim, len) : 0;
            if (same == len)
                return start;
            if (charge_false_candidate(search, at, same)) {
                pos = start + 1;
                break;
            }
        }
    }
    prefetch_ahead(pos);
    const char *match = strstr(pos, delim);
    return match ? match : pos + strlen(pos);
}

// A new heap string of the bytes from `from` up to `to`, or nullptr when
// the block cannot be obtained.
char *copy_of(const char *from, const char *to)
{
    size_t len = size_t(to - from);
    size_t size;
    if (!add_sizes(len, 0, 1, &size))
        return nullptr;
    char *copy = static_cast<char *>(malloc(size));
    if (copy) {
        memcpy(copy, from, len);
        copy[len] = '\0';
    }
    return copy;
}

// Occurrences that the counting pass remembers for the filling pass, so
// that short inputs (command lines) are searched only once: 4 KiB of stack
// on x86-64.
constexpr size_t remembered_max = 512;

// strsplit once the arguments are checked and the delimiter measured. A
// one-byte delimiter, the most common (and create_cmdline_args'), gets a
// copy of its own in which every comparison beyond the first byte folds
// away. Out of line, so that only one copy's stack is ever in use.
template <bool one_byte>
__attribute__((noinline)) char **split(const char *s, const char *delim,
                                       size_t measured)
{
    const size_t delim_len = one_byte ? 1 : measured;

    // Counting pass: the number of separations, K, sizes the array
    // exactly at K + 1 pieces plus the closing NULL. It also finds the
    // terminator and remembers where the first occurrences stand.
    const char *remembered[remembered_max];
    size_t separations = 0;
    DelimSearch counting{delim, delim_len, s};
    const char *pos = s;
    const char *match;
    while (*(
        match = next_occurrence<one_byte>(counting, pos, nullptr, delim_len))) {
        if (separations < remembered_max)
            remembered[separations] = match;
        ++separations;
        pos = skip_separation(match, delim, delim_len);
    }
    const char *end = match;

    size_t slots;
    size_t bytes;
    if (!add_sizes(separations, 1, 1, &slots) ||
        __builtin_mul_overflow(slots, sizeof(char *), &bytes))
        return nullptr;
    char **vector = static_cast<char **>(malloc(bytes));
    if (!vector)
        return nullptr;
    // No memset of the array: the compiler folds malloc and a memset to
    // zero into one calloc, and the array must come from malloc.

    // Filling pass: the same walk, one block per piece, the piece before
    // each separation and then the last. Until a piece is stored its slot
    // is not read, so the slot of a failing piece is the only one that
    // needs its NULL for strfreev.
    DelimSearch filling{delim, delim_len, s};
    pos = s;
    for (size_t i = 0;; ++i) {
        match = i == separations ? end
                : i < remembered_max
                    ? remembered[i]
                    : next_occurrence<one_byte>(filling, pos, end, delim_len);
        vector[i] = copy_of(pos, match);
        if (!vector[i]) {
            strfreev(vector);
            return nullptr;
        }
        if (i == separations)
            break;
        pos = skip_separation(match, delim, delim_len);
    }
    vector[separations + 1] = nullptr;
    return vector;
}

} // namespace

extern "C" TOBRI_EXTERN char **strsplit(const char *s, const char *delim)
{
    if (!s || !delim || !*delim)
        return nullptr;
    size_t delim_len = strlen(delim);
    return delim_len == 1 ? split<true>(s, delim, 1)
                          : split<false>(s, delim, delim_len);
}

extern "C" TOBRI_EXTERN void strfreev(char **v)
{
    if (!v)
        return;
    for (char **slot = v; *slot; ++slot)
        mfree(*slot);
    mfree(v);
}

/* ---- Command-line argument vectors ------------------------------------- */

extern "C" TOBRI_EXTERN char **create_cmdline_args(const char *line, int *argc)
{
    if (!argc)
        return nullptr;
    *argc = 0;
    if (!line)
        return nullptr;
    while (is_space(*line))
        ++line;
    char **argv = strsplit(line, " ");
    if (!argv)
        return nullptr;
    size_t count = 0;
    while (argv[count])
        ++count;
    if (count > size_t(INT_MAX)) {
        strfreev(argv);
        return nullptr;
    }
    *argc = static_cast<int>(count);
    return argv;
}

/* ---- Singly linked list ------------------------------------------------ */

extern "C" TOBRI_EXTERN dlist *dlist_append(dlist *list, void *data)
{
    auto *node = static_cast<dlist *>(malloc(sizeof(dlist)));
    // Returning NULL here would make a caller that stores the result lose
    // its whole list; the unchanged list is returned instead.
    if (!node)
        return list;
    node->data = data;
    node->next = nullptr;
    if (!list)
        return node;
    dlist *last = list;
    while (last->next)
        last = last->next;
    last->next = node;
    return list;
}

extern "C" TOBRI_EXTERN dlist *dlist_prepend(dlist *list, void *data)
{
    auto *node = static_cast<dlist *>(malloc(sizeof(dlist)));
    if (!node)
        return nullptr;
    node->data = data;
    node->next = list;
    return node;
}

extern "C" TOBRI_EXTERN dlist *dlist_next(dlist *node)
{
    return node ? node->next : nullptr;
}

extern "C" TOBRI_EXTERN dlist *dlist_last_node(dlist *list)
{
    if (!list)
        return nullptr;
    while (list->next)
        list = list->next;
    return list;
}

extern "C" TOBRI_EXTERN dlist *dlist_find(dlist *list, const void *data)
{
    for (; list; list = list->next) {
        if (list->data == data)
            return list;
    }
    return nullptr;
}

extern "C" TOBRI_EXTERN dlist *dlist_find_custom(dlist *list, const void *value,
                                                 dlist_compare_func cmp)
{
    if (!cmp)
        return nullptr;
    for (; list; list = list->next) {
        if (cmp(list->data, value) == 0)
            return list;
    }
    return nullptr;
}

extern "C" TOBRI_EXTERN dlist *dlist_delete_node(dlist *list, dlist *node)
{
    if (!list) {
        mfree(node);
        return nullptr;
    }
    if (node == list) {
        dlist *rest = list->next;
        mfree(node);
        return rest;
    }
    for (dlist *prev = list; prev->next; prev = prev->next) {
        if (prev->next == node) {
            prev->next = node->next;
            break;
        }
    }
    // Released whether or not it was found: the call consumes the node.
    mfree(node);
    return list;
}
