#include <rust_syntax/quote.hpp>

#include <string>

#include <rust_syntax/builders.hpp>
#include <torv/panic.hpp>

#include "access.hpp"

namespace rust_syntax::detail {

Template::Template(std::string_view text) : tokens_(source_tokens(text)) {
    const std::vector<Slot>& slots = Access::slots(tokens_);
    struct Open {
        std::size_t slot;
        std::size_t first_hole;
    };
    std::vector<Open> open;
    bool after_punct = false;  // a joint punctuation character was the last record
    for (std::size_t at = 0; at < slots.size();) {
        const Slot& slot = slots[at];
        if (slot.tag == Tag::Punct && slot.ch == '#' && at + 1 < slots.size() && slots[at + 1].tag == Tag::Ident) {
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

TokenStream Template::expand(std::initializer_list<Splice> values) const {
    // The value of each hole, and how far the hole moves what follows it.
    constexpr std::size_t local = 16;
    TokenStreamView local_values[local];
    std::ptrdiff_t local_shifts[local + 1];
    std::vector<TokenStreamView> more_values;
    std::vector<std::ptrdiff_t> more_shifts;
    TokenStreamView* hole_values = local_values;
    std::ptrdiff_t* shift_before = local_shifts;  // shift_before[i]: all holes before hole i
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
        hole_values[i] = value->trees();
        shift_before[i + 1] = shift_before[i] + static_cast<std::ptrdiff_t>(value->trees().slot_count()) -
                              static_cast<std::ptrdiff_t>(holes_[i].size);
    }

    const std::vector<Slot>& slots = Access::slots(tokens_);
    TokenStream result;
    std::vector<Slot>& out = Access::slots(result);
    out.reserve(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(slots.size()) + shift_before[holes_.size()]));
    std::size_t copied = 0;
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        out.insert(out.end(), slots.begin() + static_cast<std::ptrdiff_t>(copied),
                   slots.begin() + static_cast<std::ptrdiff_t>(holes_[i].at));
        out.insert(out.end(), hole_values[i].first_slot(), hole_values[i].last_slot());
        copied = holes_[i].at + holes_[i].size;
    }
    out.insert(out.end(), slots.begin() + static_cast<std::ptrdiff_t>(copied), slots.end());

    const auto moved = [&](std::size_t at, std::size_t holes_before) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + shift_before[holes_before]);
    };
    for (const Enclosing& group : enclosing_) {
        const auto grown = static_cast<std::uint32_t>(shift_before[group.end_hole] - shift_before[group.first_hole]);
        out[moved(group.open, group.first_hole)].n += grown;
        out[moved(group.close, group.end_hole)].n += grown;
    }
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        if (!holes_[i].after_punct) continue;
        const bool joins = !hole_values[i].empty() && hole_values[i].first_slot()->tag == Tag::Punct;
        out[moved(holes_[i].at - 1, i)].sub = static_cast<std::uint8_t>(joins ? Spacing::Joint : Spacing::Alone);
    }
    return result;
}

}  // namespace rust_syntax::detail
