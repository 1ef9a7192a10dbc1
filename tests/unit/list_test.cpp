// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The singly linked list: the first node that each call hands back, the
// shape of the chain afterwards, the blocks obtained and released, and the
// calls made to the comparison function.
#include "support/alloc_probe.h"
#include "support/bad_input.h"
#include "tobri.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int none = -1; // no node / a NULL item, in the tables below

// A list built by hand from malloc'ed nodes, so that the read-only walks and
// the deletions are tested without relying on dlist_append or dlist_prepend.
// slots[i] is the item of node i: k stands for item k, `none` for NULL.
// Items are heap blocks of their own holding their number, so a test can see
// that the list neither changes nor releases them. The chain frees every
// node it still owns, and its items, when it goes.
class Chain
{
  public:
    explicit Chain(std::vector<int> slots, int items = 0)
    {
        for (int k : slots)
            items = std::max(items, k + 1);
        for (int k = 0; k < items; ++k) {
            int *item = static_cast<int *>(std::malloc(sizeof(int)));
            *item = k;
            items_.push_back(item);
        }
        for (int k : slots) {
            auto *node = static_cast<dlist *>(std::malloc(sizeof(dlist)));
            node->data = item(k);
            node->next = nullptr;
            if (!nodes_.empty())
                nodes_.back()->next = node;
            nodes_.push_back(node);
        }
        owned_ = nodes_;
        head = nodes_.empty() ? nullptr : nodes_.front();
    }

    Chain(const Chain &) = delete;
    Chain &operator=(const Chain &) = delete;

    ~Chain()
    {
        for (dlist *node : owned_)
            std::free(node);
        for (int *item : items_)
            std::free(item);
    }

    // Node i as built; nullptr for `none`.
    dlist *node(int i) const
    {
        return i == none ? nullptr : nodes_[static_cast<size_t>(i)];
    }

    int items() const
    {
        return static_cast<int>(items_.size());
    }

    // Item k; nullptr for `none`.
    void *item(int k) const
    {
        return k == none ? nullptr : items_[static_cast<size_t>(k)];
    }

    // A node that the library made and the chain must free.
    void adopt(dlist *node)
    {
        owned_.push_back(node);
    }

    // A node that the library released.
    void consumed(dlist *node)
    {
        owned_.erase(std::remove(owned_.begin(), owned_.end(), node),
                     owned_.end());
    }

    // True when every item still holds its number.
    bool items_intact() const
    {
        for (size_t k = 0; k < items_.size(); ++k) {
            if (*items_[k] != static_cast<int>(k))
                return false;
        }
        return true;
    }

    dlist *head = nullptr; // what the caller stores as its list

  private:
    std::vector<int *> items_;
    std::vector<dlist *> nodes_;
    std::vector<dlist *> owned_;
};

// Slots for n nodes holding the distinct items 0 .. n-1.
std::vector<int> distinct(int n)
{
    std::vector<int> slots;
    for (int k = 0; k < n; ++k)
        slots.push_back(k);
    return slots;
}

// The nodes from `list` on, following next; stops after 64 in case a fault
// has closed a cycle.

std::vector<dlist *> walk(dlist *list)
{
    std::vector<dlist *> out;
    for (; list && out.size() < 64; list = list->next)
        out.push_back(list);
    return out;
}

std::vector<void *> items_of(dlist *list)
{
    std::vector<void *> out;
    for (dlist *node : walk(list))
        out.push_back(node->data);
    return out;
}

// ---- dlist_append and dlist_prepend ----------------------------------------

struct AddCase {
    const char *label;
    bool append; // else prepend
    int size;    // nodes in the list before the call
    int item;    // item added: k, or `none` for NULL
};

TEST(ListAdd, ResultShapeAndOneNodeBlock)
{
    const AddCase cases[] = {
        {"append to the empty list", true, 0, 0},
        {"append to one node", true, 1, 1},
        {"append to three nodes", true, 3, 3},
        {"append a NULL item", true, 2, none},
        {"append an item already stored", true, 3, 0},
        {"prepend to the empty list", false, 0, 0},
        {"prepend to one node", false, 1, 1},
        {"prepend to three nodes", false, 3, 3},
        {"prepend a NULL item", false, 2, none},
        {"prepend an item already stored", false, 3, 2},
    };
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.label);
        Chain chain(distinct(c.size), c.size + 1);
        const std::vector<dlist *> before = walk(chain.head);
        std::vector<void *> items = items_of(chain.head);
        void *item = chain.item(c.item);

        probe::AllocScope scope;
        dlist *result = c.append ? dlist_append(chain.head, item)
                                 : dlist_prepend(chain.head, item);
        scope.stop();

        ASSERT_NE(result, nullptr);
        std::vector<dlist *> after = walk(result);
        ASSERT_EQ(after.size(), before.size() + 1);
        dlist *added = c.append ? after.back() : after.front();
        chain.adopt(added);
        chain.head = result;

        std::vector<dlist *> old_nodes = after;
        old_nodes.erase(c.append ? old_nodes.end() - 1 : old_nodes.begin());
        EXPECT_EQ(old_nodes, before);
        items.insert(c.append ? items.end() : items.begin(), item);
        EXPECT_EQ(items_of(result), items);
        if (c.append) {
            EXPECT_EQ(result, before.empty() ? added : before.front());
            EXPECT_EQ(added->next, nullptr);
            EXPECT_EQ(dlist_last_node(result), added);
        } else {
            EXPECT_EQ(added->next, before.empty() ? nullptr : before.front());
        }

        if (probe::available()) {
            auto calls = scope.calls();
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].op, probe::Op::Malloc);
            EXPECT_EQ(calls[0].size, sizeof(dlist));
            EXPECT_EQ(calls[0].out, added);
        }
    }
}

TEST(ListAdd, NoMemoryKeepsTheListWhole)
{
    REQUIRE_PROBE();
    const AddCase cases[] = {
        {"append to the empty list", true, 0, 0},
        {"append to three nodes", true, 3, 3},
        {"append the last item again", true, 3, 2},
        {"prepend to the empty list", false, 0, 0},
        {"prepend to three nodes", false, 3, 3},
    };
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.label);
        Chain chain(distinct(c.size), c.size + 1);
        const std::vector<dlist *> before = walk(chain.head);
        const std::vector<void *> items = items_of(chain.head);
        void *item = chain.item(c.item);

        probe::AllocScope scope(1);
        dlist *result = c.append ? dlist_append(chain.head, item)
                                 : dlist_prepend(chain.head, item);
        scope.stop();

        auto calls = scope.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].op, probe::Op::Malloc);
        EXPECT_TRUE(calls[0].failed);
        if (c.append) {
            // A caller that stores the result keeps its list, and can tell
            // from the last node that the item did not go in: it is the old
            // one. Not from its data, which may be the same pointer.
            EXPECT_EQ(result, chain.head);
            dlist *last = dlist_last_node(result);
            EXPECT_EQ(last, before.empty() ? nullptr : before.back());
        } else {
            EXPECT_EQ(result, nullptr);
        }
        EXPECT_EQ(walk(chain.head), before);
        EXPECT_EQ(items_of(chain.head), items);
        if (!before.empty()) {
            EXPECT_EQ(before.back()->next, nullptr);
        }
    }
}

// ---- dlist_next and dlist_last_node ----------------------------------------

TEST(ListStep, NextAndLastFromAnyNode)
{
    struct {
        const char *label;
        int size;
        int from; // node given, `none` for NULL
        int next;
        int last;
    } const cases[] = {
        {"one node", 1, 0, none, 0},
        {"first of three", 3, 0, 1, 2},
        {"middle of three", 3, 1, 2, 2},
        {"last of three", 3, 2, none, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Chain chain(distinct(c.size));
        const std::vector<dlist *> before = walk(chain.head);
        EXPECT_EQ(dlist_next(chain.node(c.from)), chain.node(c.next));
        EXPECT_EQ(dlist_last_node(chain.node(c.from)), chain.node(c.last));
        EXPECT_EQ(walk(chain.head), before);
    }
}

// ---- dlist_find ------------------------------------------------------------

TEST(ListFind, ByPointerFromTheNodeGiven)
{
    constexpr int twin = -2; // a block holding the same number as item 0
    // Item 0 and NULL each stored twice; item 3 exists but is not stored.
    Chain chain({0, none, 1, 0, none, 2}, 4);
    int twin_block = 0;
    ASSERT_EQ(*static_cast<int *>(chain.item(0)), twin_block);

    struct {
        const char *label;
        int from; // node given, `none` for the NULL list
        int sought;
        int found;
    } const cases[] = {
        {"nearer of two equal pointers", 0, 0, 0},
        {"search starts at the node given", 1, 0, 3},
        {"NULL item", 0, none, 1},
        {"NULL item after the node given", 2, none, 4},
        {"item in the last node", 0, 2, 5},
        {"no NULL item from the node given on", 5, none, none},
        {"equal content elsewhere is not the item", 0, twin, none},
        {"item not stored", 0, 3, none},
    };
    const std::vector<dlist *> before = walk(chain.head);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const void *sought =
            c.sought == twin ? &twin_block : chain.item(c.sought);
        EXPECT_EQ(dlist_find(chain.node(c.from), sought), chain.node(c.found));
    }
    EXPECT_EQ(walk(chain.head), before);
}

// ---- dlist_find_custom -----------------------------------------------------

// What the comparison function was given, and what it answers for each item.
struct CompareLog {
    const Chain *chain = nullptr;
    std::vector<int> answers; // by item number
    std::vector<const void *> items;
    std::vector<const void *> values;
};
CompareLog *compare_log = nullptr;

int scripted_compare(const void *item, const void *value)
{
    compare_log->items.push_back(item);
    compare_log->values.push_back(value);
    for (int k = 0; k < compare_log->chain->items(); ++k) {
        if (compare_log->chain->item(k) == item)
            return compare_log->answers[static_cast<size_t>(k)];
    }
    return 1;
}

TEST(ListFindCustom, CallsInListOrderUntilTheFirstZero)
{
    struct {
        const char *label;
        int size;
        int from; // node given, `none` for the NULL list
        std::vector<int> answers;
        std::vector<int> visited; // nodes, in the order of the calls
        int found;
    } const cases[] = {
        {"match at the first node", 4, 0, {0, 1, 1, 1}, {0}, 0},
        {"stops at the first of two matches", 4, 0, {1, 0, 0, 1}, {0, 1}, 1},
        {"match at the last node", 4, 0, {1, 1, 1, 0}, {0, 1, 2, 3}, 3},
        {"no match: once per node",
         4,
         0,
         {1, 2, 1, INT_MAX},
         {0, 1, 2, 3},
         none},
        {"negative is no match", 4, 0, {-1, INT_MIN, 0, -1}, {0, 1, 2}, 2},
        {"all negative", 4, 0, {-1, -1, -1, -1}, {0, 1, 2, 3}, none},
        {"starts at the node given", 4, 2, {0, 0, 1, 0}, {2, 3}, 3},
        {"one node, no match", 1, 0, {1}, {0}, none},
    };
    static const int value_block = 0;
    const void *value = &value_block; // never one of the items
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Chain chain(distinct(c.size));
        CompareLog log;
        log.chain = &chain;
        log.answers = c.answers;
        compare_log = &log;
        dlist *result =
            dlist_find_custom(chain.node(c.from), value, scripted_compare);
        compare_log = nullptr;

        EXPECT_EQ(result, chain.node(c.found));
        std::vector<const void *> expected_items;
        for (int i : c.visited)
            expected_items.push_back(chain.node(i)->data);
        EXPECT_EQ(log.items, expected_items); // the node's item first
        EXPECT_EQ(log.values,
                  std::vector<const void *>(c.visited.size(), value));
    }
}

// ---- dlist_delete_node -----------------------------------------------------

TEST(ListDelete, UnlinksAndReleasesExactlyTheNode)
{
    constexpr int stranger = -2; // a node of its own, in no list
    struct {
        const char *label;
        int size;
        int target;        // node deleted: i, `none` for NULL, or stranger
        int stranger_item; // the item the stranger holds
        int head;          // the first node after the call
        std::vector<int> remaining;
    } const cases[] = {
        {"the only node", 1, 0, 0, none, {}},
        {"first node", 3, 0, 0, 1, {1, 2}},
        {"middle node", 3, 1, 0, 0, {0, 2}},
        {"last node", 3, 2, 0, 0, {0, 1}},
        {"not in the list, same item as the first",
         3,
         stranger,
         0,
         0,
         {0, 1, 2}},
        {"not in the list, same item as the middle",
         3,
         stranger,
         1,
         0,
         {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Chain chain(distinct(c.size), 2);
        dlist *target = chain.node(c.target == stranger ? none : c.target);
        if (c.target == stranger) {
            target = static_cast<dlist *>(std::malloc(sizeof(dlist)));
            ASSERT_NE(target, nullptr);
            target->data = chain.item(c.stranger_item);
            target->next = nullptr;
            chain.adopt(target);
        }

        probe::AllocScope scope;
        dlist *result = dlist_delete_node(chain.head, target);
        scope.stop();
        chain.consumed(target);
        chain.head = result;

        EXPECT_EQ(result, chain.node(c.head));
        std::vector<dlist *> remaining;
        for (int i : c.remaining)
            remaining.push_back(chain.node(i));
        EXPECT_EQ(walk(result), remaining);
        EXPECT_TRUE(chain.items_intact());

        if (probe::available()) {
            // Only the node goes back, once, and never its item.
            auto calls = scope.calls();
            ASSERT_EQ(calls.size(), target ? 1u : 0u);
            if (target) {
                EXPECT_EQ(calls[0].op, probe::Op::Free);
                EXPECT_EQ(calls[0].in, target);
            }
        }
    }
}

// ---- a NULL list, node or function ---------------------------------------

int calls_to_cmp = 0;
int count_cmp(const void *, const void *)
{
    ++calls_to_cmp;
    return 0;
}

std::vector<BadInput> bad_inputs()
{
    static char item_a, item_b;
    return {
        {"dlist_next NULL",
         [](BadInputReport &r) {
             dlist *n = nullptr;
             r.calls = probe::watch([&] { n = dlist_next(nullptr); });
             r.ok = n == nullptr;
         }},
        {"dlist_last_node NULL",
         [](BadInputReport &r) {
             dlist *n = nullptr;
             r.calls = probe::watch([&] { n = dlist_last_node(nullptr); });
             r.ok = n == nullptr;
         }},
        {"dlist_find in NULL, for an item and for NULL",
         [](BadInputReport &r) {
             dlist *n = nullptr, *m = nullptr;
             r.calls = probe::watch([&] {
                 n = dlist_find(nullptr, &item_a);
                 m = dlist_find(nullptr, nullptr);
             });
             r.ok = n == nullptr && m == nullptr;
         }},
        {"dlist_find_custom in NULL calls nothing",
         [](BadInputReport &r) {
             dlist *n = nullptr, *m = nullptr;
             calls_to_cmp = 0;
             r.calls = probe::watch([&] {
                 n = dlist_find_custom(nullptr, &item_a, count_cmp);
                 m = dlist_find_custom(nullptr, &item_a, nullptr);
             });
             r.ok = n == nullptr && m == nullptr && calls_to_cmp == 0;
         }},
        {"dlist_find_custom with NULL function finds nothing",
         [](BadInputReport &r) {
             dlist second = {&item_b, nullptr};
             dlist first = {&item_a, &second};
             dlist *n = &first;
             r.calls = probe::watch(
                 [&] { n = dlist_find_custom(&first, &item_a, nullptr); });
             r.ok = n == nullptr && first.data == &item_a &&
                    first.next == &second && second.next == nullptr;
         }},
        {"dlist_delete_node NULL from NULL",
         [](BadInputReport &r) {
             dlist sentinel = {nullptr, nullptr};
             dlist *n = &sentinel;
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(nullptr, nullptr); });
             r.ok = n == nullptr;
         }},
        {"dlist_delete_node NULL from a list changes nothing",
         [](BadInputReport &r) {
             dlist second = {&item_b, nullptr};
             dlist first = {&item_a, &second};
             dlist *n = nullptr;
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(&first, nullptr); });
             r.ok =
                 n == &first && first.next == &second && second.next == nullptr;
         }},
        {"dlist_delete_node from NULL releases the node",
         [](BadInputReport &r) {
             dlist *node = dlist_prepend(nullptr, &item_a);
             ASSERT_NE(node, nullptr);
             dlist *n = node;
             r.released = {node};
             r.calls =
                 probe::watch([&] { n = dlist_delete_node(nullptr, node); });
             r.ok = n == nullptr;
         }},
    };
}

BAD_INPUT_TABLE(ListBadInput, bad_inputs());

// ---- items are the caller's ------------------------------------------------

int same_address(const void *item, const void *value)
{
    return item == value ? 0 : 1;
}

// Every operation works on items that point into a page that cannot be
// read: reading through one, or releasing one, would end the test.
TEST(ListItems, NeverReadThrough)
{
    auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void *guard =
        mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(guard, MAP_FAILED);
    char *a = static_cast<char *>(guard);
    char *b = a + 16;
    char *c = a + 32;

    dlist *list = dlist_append(nullptr, b);
    ASSERT_NE(list, nullptr);
    list = dlist_append(list, c);
    dlist *front = dlist_prepend(list, a);
    ASSERT_NE(front, nullptr);
    list = front;
    ASSERT_EQ(items_of(list), (std::vector<void *>{a, b, c}));

    EXPECT_EQ(dlist_find(list, b), list->next);
    EXPECT_EQ(dlist_find_custom(list, c, same_address), list->next->next);
    list = dlist_delete_node(list, list->next);
    list = dlist_delete_node(list, list);
    list = dlist_delete_node(list, list);
    EXPECT_EQ(list, nullptr);
    munmap(guard, page);
}

} // namespace
