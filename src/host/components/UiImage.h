#pragma once

#include <algorithm>

#include "host/core/KindLists.h"
#include "host/scene/Reflect.h"

namespace mb {

// A UI image: a sprite over the object's rectangle, with a fill amount kept within 0..1.
class UiImage : public Component {
public:
    static void describe(ClassBuilder<UiImage>& c) {
        c.field("sprite", &UiImage::sprite)
            .field("fillAmount", &UiImage::fillAmount_)
            .field("raycastTarget", &UiImage::raycastTarget);
    }
    void joinKindLists(KindLists& kinds) override { kinds.join(*this); }
    Sprite sprite;
    bool raycastTarget = true;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }
    Status validate() const override {
        if (fillAmount_ < 0 || fillAmount_ > 1) return Error{"fillAmount: must be within 0 and 1"};
        return {};
    }

private:
    float fillAmount_ = 1;
};

}  // namespace mb
