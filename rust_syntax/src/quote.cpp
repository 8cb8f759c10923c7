#include <rust_syntax/quote.hpp>

#include <cstring>
#include <string>

#include <rust_syntax/builders.hpp>
#include <torv/panic.hpp>

#include "access.hpp"

namespace rust_syntax::detail {

Template::Template(std::string_view text) : tokens_(source_tokens(text)) {
    const Slot* slots = tokens_.first_slot();
    const std::size_t count = tokens_.slot_count();
    struct Open {
        std::size_t slot;
        std::size_t first_hole;
    };
    std::vector<Open> open;
    bool after_punct = false;  // a joint punctuation character was the last record
    for (std::size_t at = 0; at < count;) {
        const Slot& slot = slots[at];
        if (slot.tag == Tag::Punct && slot.ch == '#' && at + 1 < count && slots[at + 1].tag == Tag::Ident) {
            const std::size_t size = 1 + record_size(&slots[at + 1]);
            holes_.push_back({at, size, TokenTreeView(&slots[at + 1]).text(), after_punct});
            at += size;
            after_punct = false;
            continue;
        }
        if (slot.tag == Tag::Open) {
            open.push_back({at, holes_.size()});
        } else if (slot.tag == Tag::Close) {
            if (open.back().first_hole < holes_.size()) {
                enclosing_.push_back({open.back().slot, at, open.back().first_hole, holes_.size()});
            }
            open.pop_back();
        }
        after_punct = slot.tag == Tag::Punct && static_cast<Spacing>(slot.sub) == Spacing::Joint;
        at += slot.tag == Tag::Open ? 1 : record_size(&slot);
    }
}

void Template::expand_into(TokenStream& out, std::initializer_list<Fill> values) const {
    // The value of each hole, and where it ends in `out` once written.
    constexpr std::size_t local = 16;
    const Fill* local_values[local];
    std::size_t local_ends[local];
    std::vector<const Fill*> more_values;
    std::vector<std::size_t> more_ends;
    const Fill** hole_values = local_values;
    std::size_t* value_end = local_ends;
    if (holes_.size() > local) {
        more_values.resize(holes_.size());
        more_ends.resize(holes_.size());
        hole_values = more_values.data();
        value_end = more_ends.data();
    }
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        hole_values[i] = nullptr;
        for (const Fill& fill : values) {
            if (fill.name() == holes_[i].name) hole_values[i] = &fill;
        }
        if (hole_values[i] == nullptr) throw torv::Panic("no value for `#" + std::string(holes_[i].name) + "` in the template");
    }

    // The template's slots go on `out` piece by piece, each hole's value after the piece before
    // it. A value may make `out` grow, so places in it are offsets from its start.
    const Slot* text = tokens_.first_slot();
    const std::size_t start = out.slot_count();
    std::size_t copied = 0;  // template slots placed so far
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        out.append(TokenStreamView(text + copied, text + holes_[i].at));
        hole_values[i]->write(out);
        value_end[i] = out.slot_count();
        copied = holes_[i].at + holes_[i].size;
    }
    out.append(TokenStreamView(text + copied, text + tokens_.slot_count()));

    // Where the template's slot `at`, which follows `holes_before` holes, was placed.
    const auto placed = [&](std::size_t at, std::size_t holes_before) {
        if (holes_before == 0) return start + at;
        const Hole& hole = holes_[holes_before - 1];
        return value_end[holes_before - 1] + (at - hole.at - hole.size);
    };
    Slot* first = Access::slots(out).data() + Access::front(out);
    for (const Enclosing& group : enclosing_) {
        const std::size_t open = placed(group.open, group.first_hole);
        const std::size_t close = placed(group.close, group.end_hole);
        first[open].n = first[close].n = static_cast<std::uint32_t>(close - open - 1);
    }
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        if (!holes_[i].after_punct) continue;
        const std::size_t value = placed(holes_[i].at, i);
        const bool joins = value_end[i] > value && first[value].tag == Tag::Punct;
        first[value - 1].sub = static_cast<std::uint8_t>(joins ? Spacing::Joint : Spacing::Alone);
    }
}

std::size_t Template::owned_hole(const Splice* const* hole_values, std::initializer_list<Splice> values) const {
    // The largest stream passed as an rvalue that fills one hole only and whose storage, which
    // may move, holds no other value.
    const auto may_take_over = [&](std::size_t hole) {
        const Splice* value = hole_values[hole];
        for (std::size_t other = 0; other < holes_.size(); ++other) {
            if (other != hole && hole_values[other] == value) return false;
        }
        const Slots& storage = Access::slots(*value->owned());
        const Slot* first = storage.data();
        const Slot* last = first + storage.capacity();
        for (const Splice& other : values) {
            if (&other != value && other.trees().first_slot() < last && other.trees().last_slot() > first) return false;
        }
        return true;
    };
    std::size_t owned = holes_.size();
    for (std::size_t hole = 0; hole < holes_.size(); ++hole) {
        if (hole_values[hole]->owned() == nullptr || hole_values[hole]->trees().slot_count() < taken_over_size) continue;
        if (owned < holes_.size() && hole_values[hole]->trees().slot_count() <= hole_values[owned]->trees().slot_count()) {
            continue;
        }
        if (may_take_over(hole)) owned = hole;
    }
    return owned;
}

TokenStream Template::expand(std::initializer_list<Splice> values) const {
    // The value of each hole, and how far the holes before it move what follows them.
    constexpr std::size_t local = 16;
    const Splice* local_values[local];
    std::ptrdiff_t local_shifts[local + 1];
    std::vector<const Splice*> more_values;
    std::vector<std::ptrdiff_t> more_shifts;
    const Splice** hole_values = local_values;
    std::ptrdiff_t* shift_before = local_shifts;  // shift_before[i]: of all holes before hole i
    if (holes_.size() > local) {
        more_values.resize(holes_.size());
        more_shifts.resize(holes_.size() + 1);
        hole_values = more_values.data();
        shift_before = more_shifts.data();
    }
    shift_before[0] = 0;
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        const Splice* value = nullptr;
        for (const Splice& splice : values) {
            if (splice.name() == holes_[i].name) value = &splice;
        }
        if (value == nullptr) throw torv::Panic("no value for `#" + std::string(holes_[i].name) + "` in the template");
        hole_values[i] = value;
        shift_before[i + 1] = shift_before[i] + static_cast<std::ptrdiff_t>(value->trees().slot_count()) -
                              static_cast<std::ptrdiff_t>(holes_[i].size);
    }

    // The result is the template's slots with each hole replaced by its value: the pieces
    // before the value it takes over (if any) go in front of that value, the others after it.
    const Slot* text = tokens_.first_slot();
    std::size_t copied = 0;  // template slots placed so far
    std::size_t hole = 0;    // holes placed so far
    // Writes at `next` the template's slots up to hole `last` (or to the end), with the values
    // of the holes before it.
    const auto write = [&](Slot* next, std::size_t last) {
        const auto put = [&next](const Slot* first, std::size_t count) {
            if (count == 0) return;
            std::memcpy(next, first, count * sizeof(Slot));
            next += count;
        };
        for (; hole < last; ++hole) {
            put(text + copied, holes_[hole].at - copied);
            put(hole_values[hole]->trees().first_slot(), hole_values[hole]->trees().slot_count());
            copied = holes_[hole].at + holes_[hole].size;
        }
        put(text + copied, (last < holes_.size() ? holes_[last].at : tokens_.slot_count()) - copied);
    };
    const std::size_t owned = owned_hole(hole_values, values);
    TokenStream result;
    if (owned < holes_.size()) {
        result = std::move(*hole_values[owned]->owned());
        // The slots in front of the value: the template's up to its hole, and the values before it.
        const auto front = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(holes_[owned].at) + shift_before[owned]);
        write(Access::prepend(result, front), owned);
        copied = holes_[owned].at + holes_[owned].size;
        hole = owned + 1;
    }
    Slots& out = Access::slots(result);
    const std::size_t before = out.size();
    const std::size_t rest =
        tokens_.slot_count() - copied + static_cast<std::size_t>(shift_before[holes_.size()] - shift_before[hole]);
    Access::reserve_back(result, rest);
    out.resize(before + rest);
    write(out.data() + before, holes_.size());

    Slot* first = out.data() + Access::front(result);
    const auto moved = [&](std::size_t at, std::size_t holes_before) {
        return first + static_cast<std::ptrdiff_t>(at) + shift_before[holes_before];
    };
    for (const Enclosing& group : enclosing_) {
        const auto grown = static_cast<std::uint32_t>(shift_before[group.end_hole] - shift_before[group.first_hole]);
        moved(group.open, group.first_hole)->n += grown;
        moved(group.close, group.end_hole)->n += grown;
    }
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        if (!holes_[i].after_punct) continue;
        const bool empty = shift_before[i + 1] - shift_before[i] + static_cast<std::ptrdiff_t>(holes_[i].size) == 0;
        const bool joins = !empty && moved(holes_[i].at, i)->tag == Tag::Punct;
        moved(holes_[i].at - 1, i)->sub = static_cast<std::uint8_t>(joins ? Spacing::Joint : Spacing::Alone);
    }
    return result;
}

}  // namespace rust_syntax::detail
