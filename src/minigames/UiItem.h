#pragma once

#include <string>
#include <vector>

#include "host/components/UiImage.h"
#include "host/scene/Reflect.h"

namespace mb {

// One slot of a mini-game's item bar. Its fill images show how much of the slot's kind has been
// collected; the collected icon shows once the slot is complete.
class UiItem : public Component {
public:
    static void describe(ClassBuilder<UiItem>& c) {
        c.field("circleBg", &UiItem::circleBg)
            .field("fillImgs", &UiItem::fillImgs)
            .field("grayImg", &UiItem::grayImg)
            .field("collectedIcon", &UiItem::collectedIcon);
    }

    Ref<UiImage> circleBg;
    // All advance together; element 1 shows the slot's kind and tells whether the slot is full,
    // element 0 whether the slot has just completed.
    std::vector<Ref<UiImage>> fillImgs;
    Ref<UiImage> grayImg;
    Ref<GameObject> collectedIcon;

    Status validate() const override {
        if (fillImgs.size() < 2) return Error{"fillImgs: a slot needs at least two fill images"};
        return {};
    }
};

}  // namespace mb
