/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
/* The library's families on a C library without a C++ library (musl),
 * where the GoogleTest suites cannot be built:
 *
 *   tobri_musl_test PLUGIN
 *
 * PLUGIN is the fixture plugin (tobri_fixture_answer returns 42). Prints
 * one line per failed check and exits 1 if any failed.
 *
 * The allocator is observed through the executable's own malloc, realloc
 * and free, which the library's references bind to: they count live
 * blocks, remember the size last asked for and can fail the Nth call.
 *
 * The cases of the string functions, splitting and command lines are the
 * GoogleTest suites' own, from ../cases.h. */
#define _GNU_SOURCE
#include "../cases.h"
#include "tobri.h"

#include <dlfcn.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int failures;

#define CHECK(cond, ...)                                                       \
    do {                                                                       \
        if (!(cond)) {                                                         \
            ++failures;                                                        \
            printf("FAILED %s:%d: %s: ", __FILE__, __LINE__, #cond);           \
            printf(__VA_ARGS__);                                               \
            printf("\n");                                                      \
        }                                                                      \
    } while (0)

/* ---- The allocator, observed ------------------------------------------- */

static void *(*real_malloc)(size_t);
static void *(*real_realloc)(void *, size_t);
static void (*real_free)(void *);
static long live_blocks;
static size_t last_size;
static int fail_countdown; /* 0: never fail; n: fail the nth call */

/* dlsym's object pointer, copied into a function pointer as POSIX has it:
 * ISO C has no conversion between the two. */
#define FUNCTION_FROM(fn, symbol)                                              \
    do {                                                                       \
        void *object = (symbol);                                               \
        memcpy(&(fn), &object, sizeof(fn));                                    \
    } while (0)

static void find_real_allocator(void)
{
    if (!real_malloc) {
        FUNCTION_FROM(real_realloc, dlsym(RTLD_NEXT, "realloc"));
        FUNCTION_FROM(real_free, dlsym(RTLD_NEXT, "free"));
        FUNCTION_FROM(real_malloc, dlsym(RTLD_NEXT, "malloc"));
    }
}

static int fails_now(void)
{
    return fail_countdown > 0 && --fail_countdown == 0;
}

void *malloc(size_t n)
{
    find_real_allocator();
    if (fails_now())
        return NULL;
    void *p = real_malloc(n);
    if (p) {
        ++live_blocks;
        last_size = n;
    }
    return p;
}

void *realloc(void *p, size_t n)
{
    find_real_allocator();
    if (fails_now())
        return NULL;
    void *q = real_realloc(p, n);
    if (q) {
        live_blocks += p ? 0 : 1;
        last_size = n;
    }
    return q;
}

void free(void *p)
{
    find_real_allocator();
    if (p)
        --live_blocks;
    real_free(p);
}

/* ---- Helpers ------------------------------------------------------------- */

/* Whether v holds exactly the strings of want, a NULL-terminated list. */
static int vector_is(char **v, const char *const *want)
{
    size_t i = 0;
    for (; v && v[i] && want[i]; ++i) {
        if (strcmp(v[i], want[i]) != 0)
            return 0;
    }
    return v && !v[i] && !want[i];
}

/* Runs fn(arg) with the standard error stream sent to a file, and returns
 * what was written there in a heap block (the caller frees it). */
static char *stderr_of(void (*fn)(void *), void *arg)
{
    fflush(stderr);
    int saved = dup(2);
    FILE *capture = tmpfile();
    if (saved < 0 || !capture || dup2(fileno(capture), 2) < 0) {
        printf("FAILED: cannot capture stderr\n");
        exit(1);
    }
    fn(arg);
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    long size = ftell(capture);
    char *text = real_malloc((size_t)size + 1);
    rewind(capture);
    size_t got = fread(text, 1, (size_t)size, capture);
    text[got] = '\0';
    fclose(capture);
    return text;
}

/* The POSIX whitespace bytes: space, \t, \n, \v, \f, \r. */
static int posix_space(int byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

/* ---- Release and version ------------------------------------------------ */

static void test_frame(void)
{
    CHECK(strcmp(__version__, "rexported") == 0, "__version__ is '%s'",
          __version__);
    long before = live_blocks;
    mfree(NULL);
    mfree(malloc(16));
    CHECK(live_blocks == before, "mfree left %ld blocks", live_blocks - before);
}

/* ---- String building and trimming --------------------------------------- */

/* s, edited in place by fn, returns s and reads c->kept, with zeros up to
 * its old terminator. */
static int edits_to(char *(*fn)(char *), const struct edit_case *c)
{
    char s[64];
    size_t n = strlen(c->before);
    memcpy(s, c->before, n + 1);
    if (fn(s) != s || strcmp(s, c->kept) != 0)
        return 0;
    for (size_t i = strlen(c->kept); i <= n; ++i) {
        if (s[i] != '\0')
            return 0;
    }
    return 1;
}

static void test_strings(void)
{
    for (size_t i = 0; i < CASE_COUNT(concat_cases); ++i) {
        const struct concat_case *c = &concat_cases[i];
        size_t a = strlen(c->a), b = strlen(c->b);
        char *s = strconcat(c->a, c->b);
        CHECK(s && strncmp(s, c->a, a) == 0 && strcmp(s + a, c->b) == 0,
              "strconcat('%s', '%s') gave '%s'", c->a, c->b, s ? s : "NULL");
        CHECK(last_size == a + b + 1, "strconcat asked for %zu bytes",
              last_size);
        mfree(s);
    }
    CHECK(strconcat(NULL, "a") == NULL && strconcat("a", NULL) == NULL,
          "strconcat of NULL");

    for (size_t i = 0; i < CASE_COUNT(join_cases); ++i) {
        const struct join_case *c = &join_cases[i];
        size_t a = strlen(c->first), b = strlen(c->second);
        char *first = malloc(c->block > a + 1 ? c->block : a + 1);
        strcpy(first, c->first);
        char *joined = strjoin(first, c->second);
        CHECK(joined && strncmp(joined, c->first, a) == 0 && joined[a] == ' ' &&
                  strcmp(joined + a + 1, c->second) == 0,
              "strjoin('%s', '%s') gave '%s'", c->first, c->second,
              joined ? joined : "NULL");
        CHECK(last_size == a + b + 2, "strjoin asked for %zu bytes", last_size);
        mfree(joined ? joined : first);
    }
    char *joined = malloc(7);
    strcpy(joined, "abc de");
    fail_countdown = 1;
    char *refused = strjoin(joined, "more");
    fail_countdown = 0;
    CHECK(!refused && strcmp(joined, "abc de") == 0,
          "a failed strjoin changed its first string");
    CHECK(strjoin(NULL, "a") == NULL && strjoin(joined, NULL) == NULL,
          "strjoin of NULL");
    mfree(joined);

    for (size_t i = 0; i < CASE_COUNT(chop_cases); ++i)
        CHECK(edits_to(strchop, &chop_cases[i]), "strchop %s",
              chop_cases[i].name);
    for (size_t i = 0; i < CASE_COUNT(chomp_cases); ++i)
        CHECK(edits_to(strchomp, &chomp_cases[i]), "strchomp %s",
              chomp_cases[i].name);
    CHECK(strchop(NULL) == NULL && strchomp(NULL) == NULL, "NULL in place");
}

/* Whitespace is the same in every locale: the POSIX bytes, and no byte
 * from 0x80 up, for both functions that test for it. */
static void test_whitespace_in(const char *locale)
{
    if (!setlocale(LC_ALL, locale)) {
        CHECK(0, "locale '%s' cannot be set", locale);
        return;
    }
    for (int byte = 1; byte < 256; ++byte) {
        char s[] = {'x', (char)byte, '\0'};
        strchomp(s);
        CHECK((s[1] == '\0') == posix_space(byte),
              "strchomp and byte 0x%02x in locale '%s'", byte, locale);

        char line[] = {(char)byte, 'a', '\0'};
        int argc = -1;
        char **argv = create_cmdline_args(line, &argc);
        const char *word = posix_space(byte) ? "a" : line;
        const char *want[] = {word, NULL};
        CHECK(argc == 1 && vector_is(argv, want),
              "create_cmdline_args and byte 0x%02x in locale '%s'", byte,
              locale);
        strfreev(argv);
    }
    setlocale(LC_ALL, "C");
}

/* ---- String splitting and string vectors -------------------------------- */

static size_t count_of(const char *const *strings)
{
    size_t n = 0;
    while (strings[n])
        ++n;
    return n;
}

static void test_split(void)
{
    for (size_t i = 0; i < CASE_COUNT(split_cases); ++i) {
        const struct split_case *c = &split_cases[i];
        long before = live_blocks;
        char **v = strsplit(c->input, c->delim);
        CHECK(vector_is(v, c->pieces), "strsplit %s", c->name);
        strfreev(v);
        CHECK(live_blocks == before, "strfreev left %ld blocks",
              live_blocks - before);

        /* Every allocation in turn fails: NULL, nothing left. */
        for (int n = 1; n <= (int)count_of(c->pieces) + 1; ++n) {
            fail_countdown = n;
            v = strsplit(c->input, c->delim);
            fail_countdown = 0;
            CHECK(v == NULL, "strsplit %s with allocation %d failing", c->name,
                  n);
            CHECK(live_blocks == before,
                  "allocation %d failing left %ld blocks", n,
                  live_blocks - before);
            strfreev(v);
        }
    }
    CHECK(strsplit("a", "") == NULL, "empty delimiter");
    CHECK(strsplit(NULL, ",") == NULL && strsplit("a", NULL) == NULL,
          "strsplit of NULL");
    strfreev(NULL);
}

/* ---- Command-line argument vectors -------------------------------------- */

static void test_cmdline(void)
{
    for (size_t i = 0; i < CASE_COUNT(cmdline_cases); ++i) {
        const struct cmdline_case *c = &cmdline_cases[i];
        int words = (int)count_of(c->words);
        long before = live_blocks;
        int argc = -1;
        char **argv = create_cmdline_args(c->line, &argc);
        CHECK(argc == words && vector_is(argv, c->words), "%s counted %d",
              c->name, argc);
        strfreev(argv);

        /* Every allocation in turn fails: NULL, a count of 0, nothing left. */
        for (int n = 1; n <= words + 1; ++n) {
            argc = -1;
            fail_countdown = n;
            argv = create_cmdline_args(c->line, &argc);
            fail_countdown = 0;
            CHECK(argv == NULL && argc == 0,
                  "%s with allocation %d failing: count %d", c->name, n, argc);
            CHECK(live_blocks == before,
                  "allocation %d failing left %ld blocks", n,
                  live_blocks - before);
            strfreev(argv);
        }
    }
    int argc = -1;
    CHECK(create_cmdline_args(NULL, &argc) == NULL && argc == 0, "NULL line");
    CHECK(create_cmdline_args("a", NULL) == NULL, "NULL count");
}

/* ---- Singly linked list ------------------------------------------------- */

static int compare_ints(const void *item, const void *value)
{
    return *(const int *)item - *(const int *)value;
}

static void test_list(void)
{
    int items[] = {1, 2, 3};
    long before = live_blocks;
    dlist *list = dlist_append(NULL, &items[1]);
    list = dlist_append(list, &items[2]);
    list = dlist_prepend(list, &items[0]);
    CHECK(list && list->data == &items[0], "first item");
    CHECK(dlist_next(list)->data == &items[1], "second item");
    CHECK(dlist_last_node(list)->data == &items[2], "last item");
    CHECK(dlist_next(NULL) == NULL && dlist_last_node(NULL) == NULL, "NULL");
    CHECK(dlist_find(list, &items[2]) == dlist_last_node(list), "find");
    int three = 3, four = 4;
    CHECK(dlist_find_custom(list, &three, compare_ints) ==
              dlist_last_node(list),
          "find_custom");
    CHECK(dlist_find_custom(list, &four, compare_ints) == NULL &&
              dlist_find_custom(list, &three, NULL) == NULL,
          "find_custom without a match");

    fail_countdown = 1;
    dlist *unchanged = dlist_append(list, &four);
    CHECK(unchanged == list && dlist_last_node(list)->data == &items[2],
          "append without memory changed the list");
    fail_countdown = 1;
    CHECK(dlist_prepend(list, &four) == NULL, "prepend without memory");
    fail_countdown = 0;

    list = dlist_delete_node(list, dlist_find(list, &items[1]));
    CHECK(list->data == &items[0] && dlist_next(list)->data == &items[2],
          "delete the middle node");
    list = dlist_delete_node(list, list);
    CHECK(list && list->data == &items[2] && !list->next, "delete the head");
    list = dlist_delete_node(list, list);
    CHECK(list == NULL, "delete the last node");
    CHECK(live_blocks == before, "the list left %ld blocks",
          live_blocks - before);
}

/* ---- Plugin modules ------------------------------------------------------ */

static void open_missing(void *handle_out)
{
    *(void **)handle_out = module_open("no-such-plugin.so", RTLD_NOW);
}

static void test_modules(const char *plugin)
{
    void *module = module_open(plugin, RTLD_NOW | RTLD_LOCAL);
    CHECK(module != NULL, "cannot open %s", plugin);
    if (module) {
        int (*answer)(void) = NULL;
        FUNCTION_FROM(answer, module_symbol(module, "tobri_fixture_answer"));
        CHECK(answer && answer() == 42, "tobri_fixture_answer");
        CHECK(module_symbol(module, "no_such_symbol") == NULL, "no symbol");
        CHECK(module_close(module) == 0, "module_close");
    }

    /* The mode 0 (neither RTLD_LAZY nor RTLD_NOW): musl's dlopen opens. */
    void *mode0 = module_open(plugin, 0);
    CHECK(mode0 != NULL, "the mode 0 did not open %s", plugin);
    if (mode0)
        CHECK(module_close(mode0) == 0, "module_close");

    /* A name that opens nowhere: NULL, and the three progress lines. */
    setenv("LD_LIBRARY_PATH", "/nowhere", 1);
    void *missing = &missing;
    char *err = stderr_of(open_missing, &missing);
    CHECK(missing == NULL, "no-such-plugin.so opened");
    CHECK(strcmp(err, "INFO - tobri searching for plugin no-such-plugin.so in "
                      "LD_LIBRARY_PATH: /nowhere\n"
                      "Error loading plugin no-such-plugin.so from /nowhere, "
                      "trying default path\n"
                      "INFO - tobri searching for plugin no-such-plugin.so in "
                      "/usr/lib/plugins\n") == 0,
          "stderr was:\n%s", err);
    real_free(err);
    unsetenv("LD_LIBRARY_PATH");
    missing = &missing;
    err = stderr_of(open_missing, &missing);
    CHECK(missing == NULL, "no-such-plugin.so opened");
    CHECK(strcmp(err, "INFO - tobri searching for plugin no-such-plugin.so "
                      "in /usr/lib/plugins\n") == 0,
          "stderr without LD_LIBRARY_PATH was:\n%s", err);
    real_free(err);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s PLUGIN\n", argv[0]);
        return 2;
    }
    test_frame();
    test_strings();
    test_whitespace_in("C");
    test_whitespace_in("C.UTF-8");
    test_whitespace_in("en_US.ISO-8859-1");
    test_split();
    test_cmdline();
    test_list();
    test_modules(argv[1]);
    if (failures)
        printf("%d checks failed\n", failures);
    else
        printf("all checks passed\n");
    return failures ? 1 : 0;
}
