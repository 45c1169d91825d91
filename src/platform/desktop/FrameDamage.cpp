/*
 * Finds what to redraw by comparing this frame's marks with the last frame's, position by
 * position. A frame calls begin(), then mark() for its items in a steady order, then finish(),
 * which keeps the marks for the next comparison. A changed layout or number of marks asks for a
 * whole redraw.
 */
#include "platform/desktop/FrameDamage.h"

#include <cstddef>
#include <utility>

namespace mb {

void FrameDamage::begin(std::uint64_t layout) {
    now_.clear();
    layout_ = layout;
}

void FrameDamage::mark(std::uint64_t key, const SDL_Rect& bounds) {
    now_.push_back({key, bounds});
}

namespace {

long long area(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

SDL_Rect unionOf(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

}  // namespace

void FrameDamage::addPart(std::vector<SDL_Rect>& parts, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    // A merged rectangle may now reach others: merge until none is worth it.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const SDL_Rect u = unionOf(parts[i], r);
            // Merges when one rectangle costs no more pixels than two: touching 10x10 squares join
            // (200 against 200), but with a gap of 10 between them they stay apart (300 against
            // 200).
            if (area(u) <= area(parts[i]) + area(r)) {
                r = u;
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
        // With the list full, r absorbs the part that grows least, which frees a place, and the
        // loop then checks the larger r against the rest.
        if (!merged && parts.size() == kMostParts) {
            std::size_t best = 0;
            long long growth = -1;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const long long g = area(unionOf(parts[i], r)) - area(parts[i]);
                if (growth < 0 || g < growth) {
                    best = i;
                    growth = g;
                }
            }
            r = unionOf(parts[best], r);
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(best));
            merged = true;
        }
    }
    parts.push_back(r);
}

FrameDamage::Redraw FrameDamage::finish(std::vector<SDL_Rect>& parts) {
    parts.clear();
    const bool comparable = valid_ && layout_ == lastLayout_ && now_.size() == last_.size();
    if (comparable)
        for (std::size_t i = 0; i < now_.size(); ++i)
            if (now_[i].key != last_[i].key) {
                addPart(parts, last_[i].bounds);
                addPart(parts, now_[i].bounds);
            }
    std::swap(last_, now_);
    lastLayout_ = layout_;
    valid_ = true;
    if (!comparable) {
        parts.clear();
        return Redraw::All;
    }
    return parts.empty() ? Redraw::Nothing : Redraw::Part;
}

}  // namespace mb
