// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// tobri_cxx_host - the C++17 counterpart of tobri_host: runs a plugin's
// entry point with an argument vector, and owns every block and handle of
// the library through the standard library.
//
//   tobri_cxx_host PLUGIN "COMMAND LINE"
//
// Turns COMMAND LINE into an argument vector, copies it into a
// std::vector<std::string>, finds the first option with a list, joins the
// words into one string with strjoin, then opens PLUGIN and calls its
//
//   int plugin_main(int argc, char **argv);
//
// with the vector. Exits with 0 when the plugin returns 0, and with 1 after
// a message on stderr on any failure; nothing is left allocated or open on
// any path.
#include "tobri.h"

#include <dlfcn.h>

#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// ---- Owners: one deleter per release function ----------------------------

struct free_string {
    void operator()(char *s) const noexcept
    {
        mfree(s);
    }
};
struct free_vector {
    void operator()(char **v) const noexcept
    {
        strfreev(v);
    }
};
struct close_module {
    void operator()(void *handle) const noexcept
    {
        // A failure to close here, on an early exit, has no one to tell.
        static_cast<void>(module_close(handle));
    }
};

using string_ptr = std::unique_ptr<char, free_string>;
using vector_ptr = std::unique_ptr<char *[], free_vector>;
using module_ptr = std::unique_ptr<void, close_module>;

// A list of items that stay the caller's; its nodes go when it goes.
class item_list
{
  public:
    item_list() = default;
    item_list(const item_list &) = delete;
    item_list &operator=(const item_list &) = delete;
    ~item_list()
    {
        while (head_)
            head_ = dlist_delete_node(head_, head_);
    }

    // Adds item at the front; false, with the list unchanged, when no node
    // can be had.
    bool push_front(void *item) noexcept
    {
        dlist *node = dlist_prepend(head_, item);
        if (!node)
            return false;
        head_ = node;
        return true;
    }

    dlist *head() const noexcept
    {
        return head_;
    }

  private:
    dlist *head_ = nullptr;
};

// strjoin takes the block over only when it succeeds: let go of it only
// then, and keep owning it when the call fails.
bool join(string_ptr &text, const char *word)
{
    char *grown = strjoin(text.get(), word);
    if (!grown)
        return false;
    static_cast<void>(text.release()); // strjoin resized or moved it
    text.reset(grown);
    return true;
}

// The comparison for dlist_find_custom: called from inside the library, so
// it must return, never throw; hence noexcept.
int starts_with(const void *item, const void *prefix) noexcept
{
    const auto *word = static_cast<const std::string *>(item);
    return word->rfind(static_cast<const char *>(prefix), 0) == 0 ? 0 : 1;
}

using plugin_main_fn = int (*)(int argc, char **argv);

constexpr char entry_point[] = "plugin_main";

int fail(const std::string &what)
{
    std::cerr << "tobri_cxx_host: " << what << '\n';
    return 1;
}

int run(const char *plugin, const char *line)
{
    int count = 0;
    vector_ptr args(create_cmdline_args(line, &count));
    if (!args)
        return fail("cannot build the argument vector");

    // A copy that the standard library owns, independent of args.
    std::vector<std::string> words(args.get(), args.get() + count);
    for (std::size_t i = 0; i < words.size(); ++i)
        std::cout << "tobri_cxx_host: words[" << i << "] = \"" << words[i]
                  << "\"\n";

    // The list holds pointers to the words, which outlive it; prepending
    // from the back keeps their order.
    item_list list;
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (!list.push_front(&*word))
            return fail("cannot build the list");
    }
    const dlist *option = dlist_find_custom(list.head(), "-", starts_with);
    std::cout << "tobri_cxx_host: first option: "
              << (option ? *static_cast<const std::string *>(option->data)
                         : std::string("none"))
              << '\n';

    string_ptr text(strconcat("joined:", ""));
    if (!text)
        return fail("cannot build a string");
    for (const std::string &word : words) {
        if (!join(text, word.c_str()))
            return fail("cannot grow a string");
    }
    std::cout << "tobri_cxx_host: " << text.get() << '\n';

    module_ptr module(module_open(plugin, RTLD_NOW | RTLD_LOCAL));
    if (!module) {
        // dlerror() tells why the fallback into the plugin directory
        // failed; a second dlopen of the name tells the loader's reason for
        // the name itself, an undefined symbol say (module_open(3), BUGS).
        const char *why = dlerror();
        std::string message = std::string("cannot open plugin ") + plugin +
                              ": " + (why ? why : "unknown error");
        if (void *again = dlopen(plugin, RTLD_NOW | RTLD_LOCAL))
            dlclose(again);
        else
            message += std::string("\ntobri_cxx_host: ") + dlerror();
        return fail(message);
    }
    void *symbol = module_symbol(module.get(), entry_point);
    if (!symbol)
        return fail(std::string("plugin ") + plugin + " has no entry point " +
                    entry_point);
    // POSIX lets a dlsym address be converted to the function's type.
    auto plugin_main = reinterpret_cast<plugin_main_fn>(symbol);

    const int status = plugin_main(count, args.get());
    std::cout.flush();

    // Closed by hand, to hear of a failure; the owner lets go first.
    if (module_close(module.release()) != 0)
        return fail(std::string("cannot close plugin ") + plugin);
    if (status != 0)
        return fail(std::string("plugin ") + plugin + " returned " +
                    std::to_string(status));
    std::cout << "tobri_cxx_host: plugin returned 0\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " PLUGIN \"COMMAND LINE\"\n";
        return 1;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception &e) {
        // The copies into std::string can run out of memory; every owner
        // above has given its block back by now.
        return fail(e.what());
    }
}
