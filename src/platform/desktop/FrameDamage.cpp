#include "platform/desktop/FrameDamage.h"

#include <utility>

namespace mb {

void FrameDamage::begin(std::uint64_t layout) {
    now_.clear();
    layout_ = layout;
}

void FrameDamage::mark(std::uint64_t key, const SDL_Rect& bounds) {
    now_.push_back({key, bounds});
}

FrameDamage::Redraw FrameDamage::finish(SDL_Rect& part) {
    const bool comparable = valid_ && layout_ == lastLayout_ && now_.size() == last_.size();
    // The dirty rectangles, merged into one bounding box: one clip for the redraw.
    SDL_Rect damage{0, 0, 0, 0};
    bool any = false;
    const auto add = [&](const SDL_Rect& r) {
        if (r.w <= 0 || r.h <= 0) return;
        if (!any)
            damage = r;
        else
            SDL_UnionRect(&damage, &r, &damage);
        any = true;
    };
    if (comparable)
        for (std::size_t i = 0; i < now_.size(); ++i)
            if (now_[i].key != last_[i].key) {
                add(last_[i].bounds);
                add(now_[i].bounds);
            }
    std::swap(last_, now_);
    lastLayout_ = layout_;
    valid_ = true;
    if (!comparable) return Redraw::All;
    if (!any) return Redraw::Nothing;
    part = damage;
    return Redraw::Part;
}

}  // namespace mb
