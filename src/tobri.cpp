// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Every exported function of libtobri. Their contracts (results,
// ownership, failure) are in tobri.h and on their manual pages; the
// comments here say how the code meets them, and why.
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

// The name as a progress line shows it: "(null)" for NULL.
const char *printable_name(const char *s)
{
    return s ? s : "(null)";
}

// Writes the parts, the last ending in a newline, to stderr as one line.
// They are joined in a heap block and handed to one fwrite, so that other
// threads' output cannot come between them; fprintf is avoided, as glibc
// formats for an unbuffered stream in 8 KiB of stack. Without memory the
// parts go out one by one under the stream's lock. Failure to write is
// not reported: the line is a courtesy, not a result.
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

// module_open's progress lines, in the order they may be written.
enum class Progress { Searching, Retrying, Fallback };

// Writes module_open's progress line of the given kind; module_open(3)
// gives their texts. Out of line, so that the parts of a line are not in
// module_open's frame while it calls dlopen.
__attribute__((noinline)) void write_progress(Progress kind, const char *name,
                                              const char *search_path)
{
    name = printable_name(name);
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

// module_open's second attempt: dlopen of name inside the plugin
// directory. Returns the handle, or NULL when dlopen fails or when the
// path would not fit PATH_MAX with its terminator (then nothing is tried).
// Out of line, so that the path's 4 KiB of stack are taken only here, not
// also while module_open writes its progress lines.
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

// Stores a + b + extra in *sum and returns true, or returns false when
// that does not fit size_t; every size the library adds up goes through
// here. The empty asm hides where a and b come from: GCC takes no object
// to be larger than PTRDIFF_MAX and would drop the test for two string
// lengths, yet a 32-bit process can map a string longer than that.
bool add_sizes(size_t a, size_t b, size_t extra, size_t *sum)
{
    asm("" : "+r"(a), "+r"(b));
    return !__builtin_add_overflow(a, b, sum) &&
           !__builtin_add_overflow(*sum, extra, sum);
}

// The library's whitespace test, for strchomp and create_cmdline_args:
// isspace() of the byte as an unsigned char, in the calling thread's
// locale, except 0xFF (EOF as a signed char), which is never whitespace.
// Inline, so that a table-driven isspace() is looked up once per call,
// not per byte. & rather than && lays the loops out as one straight run
// (docs/performance.md has the timings).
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
    // b is copied first, so that the copy of a ends the call: memcpy
    // returns its destination, out.
    memcpy(out + a_len, b, b_len);
    out[a_len + b_len] = '\0';
    return static_cast<char *>(memcpy(out, a, a_len));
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
    // The trailing run is measured, then cleared at once. The loop only
    // tests bytes and stores nothing, so the locale's table is looked up
    // once, before it.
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

// A delimiter of up to short_delim_max bytes is compared wholly in a loop
// of its own: most delimiters are no longer, and over so few bytes a loop
// is quicker than a call.
constexpr size_t short_delim_max = 16;

// Of a longer delimiter the loop compares only the first long_delim_head
// bytes, which turn most false candidates away, and strncmp the rest.
// Why 4 and not 16: docs/performance.md.
constexpr size_t long_delim_head = 4;

// The first block of the rest that agreement() hands to strncmp. Each next
// block is twice as long, so that a long agreement takes few calls and its
// length is known to within a factor of two.
constexpr size_t first_block = 64;

// Returns whether pos and delim agree from byte *at up to len, comparing
// block by block with strncmp. At a difference returns false and sets *at
// to the last byte of the block that holds it (less than len). The input's
// terminator is a difference too, as delim holds no NUL: nothing behind it
// is read.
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
// caller has found at pos. Returns len when pos begins with the whole
// delimiter. Otherwise returns less than len and at least the bytes that
// agree: exactly their number when the loop finds the difference, less
// than twice it plus first_block when strncmp does. Each byte is compared
// once; nothing behind a difference (so behind pos's terminator) is read.
inline __attribute__((always_inline)) size_t
agreement(const char *pos, const char *delim, size_t len)
{
    size_t head = len <= short_delim_max ? len : long_delim_head;
    for (size_t i = 1; i < head; ++i) {
        if (pos[i] != delim[i])
            return i;
    }
    size_t at = head;
    return head == len || rest_agrees(pos, delim, len, &at) ? len : at;
}

// Returns whether pos begins with the len bytes of delim, whose first byte
// the caller has found at pos. It need not tell how far they agree, so a
// delimiter longer than short_delim_max is compared in one strncmp call.
// Nothing behind a difference (so behind pos's terminator) is read.
inline __attribute__((always_inline)) bool
begins_with(const char *pos, const char *delim, size_t len)
{
    if (len <= short_delim_max)
        return agreement(pos, delim, len) == len;
    return strncmp(pos, delim, len) == 0;
}

// Returns the first byte after the separation that begins at match: the
// occurrence there and every copy of the delimiter right behind it.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): match lies in the
// input and delim is the delimiter; the names keep them apart.
inline __attribute__((always_inline)) const char *
skip_separation(const char *match, const char *delim, size_t len)
{
    const char *pos = match + len;
    while (*pos == *delim && begins_with(pos, delim, len))
        pos += len;
    return pos;
}
// NOLINTEND(bugprone-easily-swappable-parameters)

// What a false candidate is charged besides the bytes that agree: the
// calls that found and compared it, counted as the bytes that the C
// library's vector scans get past in about the same time.
constexpr size_t candidate_charge = 64;

// The budget of a way: false candidates may cost a 1/candidate_share part
// of the bytes that the pass has moved past that way, plus the delimiter's
// length and candidate_margin, before the pass searches the next way.
constexpr size_t candidate_share = 16;
constexpr size_t candidate_margin = 1024;

// How a pass finds candidates, in this order: by the delimiter's first
// byte; then by a later byte that differs from the first (a delimiter of
// up to short_delim_max bytes that has one); then with strstr, one call
// per occurrence, over the rest of the input.
enum class Way { first_byte, other_byte, substring };

// One pass's search for the delimiter, from the input's first byte on. It
// holds the delimiter, so that the search routines take it from here.
struct DelimSearch {
    const char *delim;
    size_t len;          // of delim, at least 1
    const char *origin;  // where the pass began to search the way it does
    size_t spent = 0;    // what false candidates have cost it since then
    size_t other_at = 0; // the index in delim of the byte Way::other_byte
                         // scans for
    Way way = Way::first_byte;
};

// Returns the index of the last byte of a short delimiter that differs
// from its first, or 0 when there is none (every byte the same, or a
// delimiter longer than short_delim_max).
size_t other_byte_of(const char *delim, size_t len)
{
    if (len > short_delim_max)
        return 0;
    size_t at = len - 1;
    while (at > 0 && delim[at] == delim[0])
        --at;
    return at;
}

// Charges a false candidate that agrees with the delimiter for `same`
// bytes to the pass, whose scan has got past the byte at `scanned`.
// Returns true when that exhausts the way's budget: the search then moves
// to the next way, with a fresh budget from behind `scanned`, and the
// caller goes on from the point that way's handover sets. Out of line:
// most splits never get here.
__attribute__((noinline)) bool
charge_false_candidate(DelimSearch &search, const char *scanned, size_t same)
{
    search.spent += same + candidate_charge;
    size_t moved = size_t(scanned + 1 - search.origin);
    if (search.spent <= moved / candidate_share + search.len + candidate_margin)
        return false;
    if (search.way == Way::first_byte)
        search.other_at = other_byte_of(search.delim, search.len);
    search.way = search.way == Way::first_byte && search.other_at
                     ? Way::other_byte
                     : Way::substring;
    search.origin = scanned + 1;
    search.spent = 0;
    return true;
}

// Returns the first byte at or after pos that is c, or else the input's
// terminator. end is that terminator, or nullptr while it is unknown;
// memchr, quicker than strchrnul, is used once it is known.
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

// Asks the processor for the input read_ahead bytes on from pos, which may
// lie behind its end: a prefetch never faults. Short strstr calls in a row
// otherwise outrun the hardware prefetcher (docs/performance.md).
inline __attribute__((always_inline)) void prefetch_ahead(const char *pos)
{
    // The address may lie past the end of the input, where pointer
    // arithmetic may not reach: it is formed as an integer, for a hint.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    __builtin_prefetch(reinterpret_cast<const void *>(
        reinterpret_cast<uintptr_t>(pos) + read_ahead));
}

// Returns the leftmost occurrence of the search's delimiter at or after
// pos, or the input's terminator when there is none; end is that
// terminator, or nullptr while it is unknown. Both passes of strsplit
// search with it, so both find the same occurrences.
//
// Candidates are found by a byte of the delimiter (Way), and each false
// one is charged to the way's budget; a way that has spent it hands over
// to the next. Each way costs at most a sixteenth more than a scan of the
// bytes it moved past, so a pass costs about 1.07 walks with strstr at
// most, plus a constant, and takes linear time wherever strstr does.
// strstr rather than memmem even once the end is known: memmem is far
// slower on near misses of a long delimiter. The derivation and the
// measurements are in docs/performance.md ("Linear time").
template <bool one_byte>
inline __attribute__((always_inline)) const char *
next_occurrence(DelimSearch &search, const char *pos, const char *end)
{
    const char *delim = search.delim;
    const size_t len = one_byte ? 1 : search.len;
    const char *const from = pos;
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
        // Budget spent at the candidate at pos: the next way resumes at
        // the byte after it.
        ++pos;
    }
    if (search.way == Way::other_byte) {
        // A candidate begins `other` bytes before the byte found, and not
        // before pos, so the scan starts `other` bytes on; the bytes it
        // skips must be the input's, not behind its terminator.
        const size_t other = search.other_at;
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
            // Budget spent: strstr resumes just behind this candidate's
            // start, as an occurrence may begin at the very next byte.
            if (charge_false_candidate(search, at, same)) {
                pos = start + 1;
                break;
            }
        }
    }
    // No occurrence begins between the call's start and pos. strstr's time
    // on a periodic input depends on where it starts, so a handover near
    // the call's start starts it there, as a walk with strstr alone would;
    // what it reads again is no more than the budget's constant part.
    if (size_t(pos - from) <= len + candidate_margin)
        pos = from;
    prefetch_ahead(pos);
    const char *match = strstr(pos, delim);
    return match ? match : pos + strlen(pos);
}

// Returns a new heap string of the bytes from `from` up to `to`, or
// nullptr when the block cannot be had.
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
// with 8-byte pointers.
constexpr size_t remembered_max = 512;

// strsplit once the arguments are checked and the delimiter measured:
// returns the vector, or nullptr when a block cannot be had (nothing is
// left allocated then). A one-byte delimiter, the most common (and
// create_cmdline_args'), gets a copy of its own in which every comparison
// beyond the first byte folds away. Out of line, so that only one copy's
// stack is ever in use.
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
    while (*(match = next_occurrence<one_byte>(counting, pos, nullptr))) {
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
                    : next_occurrence<one_byte>(filling, pos, end);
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
