#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace torv {

// A stack whose snapshots can be restored. Entries popped below the innermost snapshot's
// untouched bottom are kept in `popped`, so that `restore` can put them back.
template <class T>
class Stack {
public:
    struct Snapshot {
        std::size_t length;  // the length of `items` when the snapshot was taken
        std::size_t kept;    // how many bottom entries of `items` are untouched since then

        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    void push(T item) { items.push_back(std::move(item)); }

    // Removes and returns the top entry; nothing on an empty stack.
    std::optional<T> pop() {
        if (items.empty()) return std::nullopt;
        T top = std::move(items.back());
        items.pop_back();
        // Only the innermost snapshot needs the entry: restores are nested, and restoring the
        // innermost one brings `items` back to what the outer ones expect.
        if (!snapshots.empty() && items.size() < snapshots.back().kept) {
            snapshots.back().kept = items.size();
            popped.push_back(top);
        }
        return top;
    }

    [[gnu::always_inline]] void snapshot() {
        snapshots.push_back({items.size(), items.size()});
    }

    // Brings `items` back to the last open snapshot and closes it; without one, empties `items`.
    [[gnu::always_inline]] void restore() {
        if (snapshots.empty()) [[unlikely]] {
            items.clear();
            return;
        }
        const Snapshot last = snapshots.back();
        snapshots.pop_back();
        // Mostly the stack is untouched since the snapshot.
        if (items.size() != last.kept || last.length != last.kept) [[unlikely]]
            restore_changed(last);
    }

    std::vector<T> items;
    std::vector<T> popped;
    std::vector<Snapshot> snapshots;

private:
    [[gnu::noinline]] void restore_changed(const Snapshot& last) {
        if (items.size() > last.kept)
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(last.kept), items.end());
        if (last.length > last.kept) {
            const std::size_t count = last.length - last.kept;
            const auto from = popped.end() - static_cast<std::ptrdiff_t>(count);
            items.insert(items.end(), std::make_reverse_iterator(popped.end()),
                         std::make_reverse_iterator(from));
            popped.erase(from, popped.end());
        }
    }
};

}  // namespace torv
