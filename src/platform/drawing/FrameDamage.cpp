/*
 * Works out which window rectangles differ between two frames by comparing two lists of marks. A
 * frame runs from begin through its marks to finish, which compares the new list with the last one
 * and then keeps it as the next baseline. Marks are matched by their place in the list and only
 * keys are compared, so items must come in a steady order and a key must change whenever its
 * bounds do.
 */
#include "platform/drawing/FrameDamage.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace mb {

void FrameDamage::begin(std::uint64_t layout) {
    now_.clear();
    layout_ = layout;
}

void FrameDamage::mark(std::uint64_t key, const PixelRect& bounds) {
    now_.push_back({key, bounds});
}

namespace {

long long area(const PixelRect& r) {
    return static_cast<long long>(r.w) * r.h;
}

}  // namespace

PixelRect PixelRect::unionOf(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::intersection(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

void FrameDamage::addPart(std::vector<PixelRect>& parts, PixelRect r) {
    if (r.w <= 0 || r.h <= 0) return;
    // A merged rectangle may now reach others: merge until none is worth it.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const PixelRect u = PixelRect::unionOf(parts[i], r);
            // Two 10 by 10 squares side by side merge, as 200 is no more than 100 + 100; with a
            // one-pixel gap the box is 210 and they stay apart.
            if (area(u) <= area(parts[i]) + area(r)) {
                r = u;
                parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
        // Joining takes one part out, so the final push never exceeds the limit. The grown
        // rectangle goes round again, as it may now be worth merging with others.
        if (!merged && parts.size() == kMostParts) {
            std::size_t best = 0;
            long long growth = -1;
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const long long g = area(PixelRect::unionOf(parts[i], r)) - area(parts[i]);
                if (growth < 0 || g < growth) {
                    best = i;
                    growth = g;
                }
            }
            r = PixelRect::unionOf(parts[best], r);
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(best));
            merged = true;
        }
    }
    parts.push_back(r);
}

FrameDamage::Redraw FrameDamage::finish(std::vector<PixelRect>& parts) {
    parts.clear();
    const bool comparable = valid_ && layout_ == lastLayout_ && now_.size() == last_.size();
    if (comparable)
        for (std::size_t i = 0; i < now_.size(); ++i)
            if (now_[i].key != last_[i].key) {
                // The old place is redrawn too, or a moved item would leave its former picture
                // behind.
                addPart(parts, last_[i].bounds);
                addPart(parts, now_[i].bounds);
            }
    // Done even when everything is redrawn, so the next frame has a baseline to compare with.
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
