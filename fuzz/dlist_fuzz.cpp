// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The list: a sequence of operations decoded from the data, played on the
// library's list and on a std::vector that models it. After every step the
// nodes, their items and their order must match the model.
#include "harness.h"
#include "tobri.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

fuzz::AllocLog alloc_log;

// Items are addresses in this array, or NULL; the list must never read or
// release them (ASan would report a free of a global).
char items[8];

void *item(uint8_t k)
{
    return k % 9 == 8 ? nullptr : &items[k % 9];
}

struct Entry {
    dlist *node;
    void *data;
};

using Model = std::vector<Entry>;

// The caller's value for dlist_find_custom; the comparison records every
// call and matches by pointer, answering "no" with either sign.
struct Probe {
    std::vector<const void *> seen;
    const void *value;
    int no;
};
Probe *current_probe = nullptr;

int compare(const void *stored, const void *value)
{
    FUZZ_CHECK(current_probe && value == current_probe);
    current_probe->seen.push_back(stored);
    return stored == current_probe->value ? 0 : current_probe->no;
}

void check_list(dlist *list, const Model &model)
{
    if (model.empty()) {
        FUZZ_CHECK(list == nullptr);
        return;
    }
    FUZZ_CHECK(list == model.front().node);
    dlist *node = list;
    for (const Entry &e : model) {
        FUZZ_CHECK(node == e.node && node->data == e.data);
        node = node->next;
    }
    FUZZ_CHECK(node == nullptr);
}

// Exactly one new block, at least one dlist record wide.
dlist *check_one_allocation()
{
    FUZZ_CHECK(alloc_log.size() == 1 && !alloc_log[0].release);
    auto *node = const_cast<dlist *>(
        static_cast<const volatile dlist *>(alloc_log[0].block));
    FUZZ_CHECK(alloc_log[0].size >= sizeof(dlist));
    return node;
}

void check_one_release(const dlist *node)
{
    FUZZ_CHECK(alloc_log.size() == 1 && alloc_log[0].release &&
               alloc_log[0].block == node);
}

void check_nothing_allocated()
{
    FUZZ_CHECK(alloc_log.size() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    dlist *list = nullptr;
    Model model;

    for (int step = 0; step < 512 && in.remaining_bytes() > 0; ++step) {
        const uint8_t op = in.ConsumeIntegral<uint8_t>();
        const uint8_t arg = in.ConsumeIntegral<uint8_t>();
        // A position in the list; model.size() stands for NULL.
        const size_t at = model.empty() ? 0 : arg % (model.size() + 1);
        dlist *from = at < model.size() ? model[at].node : nullptr;

        switch (op % 10) {
        case 0: { // append
            if (model.size() >= 256)
                break;
            void *d = item(arg);
            alloc_log.arm();
            dlist *result = dlist_append(list, d);
            alloc_log.disarm();
            dlist *node = check_one_allocation();
            FUZZ_CHECK(result == (list ? list : node));
            FUZZ_CHECK(node->data == d && node->next == nullptr);
            list = result;
            model.push_back({node, d});
            break;
        }
        case 1: { // prepend
            if (model.size() >= 256)
                break;
            void *d = item(arg);
            alloc_log.arm();
            dlist *result = dlist_prepend(list, d);
            alloc_log.disarm();
            dlist *node = check_one_allocation();
            FUZZ_CHECK(result == node && node->data == d && node->next == list);
            list = result;
            model.insert(model.begin(), {node, d});
            break;
        }
        case 2: { // next, NULL included
            alloc_log.arm();
            dlist *result = dlist_next(from);
            alloc_log.disarm();
            check_nothing_allocated();
            dlist *want = at + 1 < model.size() ? model[at + 1].node : nullptr;
            FUZZ_CHECK(result == want);
            break;
        }
        case 3: { // last node from any node, NULL included
            alloc_log.arm();
            dlist *result = dlist_last_node(from);
            alloc_log.disarm();
            check_nothing_allocated();
            FUZZ_CHECK(result == (from ? model.back().node : nullptr));
            break;
        }
        case 4: { // find by identity from any node
            void *d = item(in.ConsumeIntegral<uint8_t>());
            alloc_log.arm();
            dlist *result = dlist_find(from, d);
            alloc_log.disarm();
            check_nothing_allocated();
            dlist *want = nullptr;
            for (size_t i = at; i < model.size() && !want; ++i)
                if (model[i].data == d)
                    want = model[i].node;
            FUZZ_CHECK(result == want);
            break;
        }
        case 5: { // find with a comparison, in order, once per node visited
            Probe probe{
                {}, item(in.ConsumeIntegral<uint8_t>()), (arg & 1) ? 1 : -1};
            probe.seen.reserve(model.size()); // nothing allocated inside
            current_probe = &probe;
            alloc_log.arm();
            dlist *result = dlist_find_custom(from, &probe, compare);
            alloc_log.disarm();
            current_probe = nullptr;
            check_nothing_allocated();
            dlist *want = nullptr;
            std::vector<const void *> visits;
            for (size_t i = at; i < model.size() && !want; ++i) {
                visits.push_back(model[i].data);
                if (model[i].data == probe.value)
                    want = model[i].node;
            }
            FUZZ_CHECK(result == want);
            FUZZ_CHECK(probe.seen == visits);
            break;
        }
        case 6: { // find with no comparison function
            alloc_log.arm();
            dlist *result = dlist_find_custom(from, &items[0], nullptr);
            alloc_log.disarm();
            check_nothing_allocated();
            FUZZ_CHECK(result == nullptr);
            break;
        }
        case 7: { // delete a node of the list, or NULL
            alloc_log.arm();
            dlist *result = dlist_delete_node(list, from);
            alloc_log.disarm();
            if (from) {
                check_one_release(from);
                model.erase(model.begin() + static_cast<long>(at));
            } else {
                check_nothing_allocated();
            }
            list = result;
            break;
        }
        case 8: { // delete a node of another list: released, list unchanged
            dlist *stray = dlist_prepend(nullptr, item(arg));
            FUZZ_CHECK(stray);
            alloc_log.arm();
            dlist *result = dlist_delete_node(list, stray);
            alloc_log.disarm();
            check_one_release(stray);
            FUZZ_CHECK(result == list);
            break;
        }
        case 9: { // delete NULL from the empty list
            alloc_log.arm();
            dlist *result = dlist_delete_node(nullptr, nullptr);
            alloc_log.disarm();
            check_nothing_allocated();
            FUZZ_CHECK(result == nullptr);
            break;
        }
        }
        check_list(list, model);
    }

    // Give the list up node by node, from the front.
    while (list) {
        dlist *next = list->next;
        FUZZ_CHECK(dlist_delete_node(list, list) == next);
        list = next;
    }
    return 0;
}
