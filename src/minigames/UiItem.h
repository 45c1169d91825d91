#pragma once

#include <vector>

#include "host/components/UiImage.h"
#include "host/scene/Reflect.h"

namespace mb {

// One slot of a mini-game's item bar.
class UiItem : public Component {
public:
    static void describe(ClassBuilder<UiItem>& c) {
        c.field("circleBg", &UiItem::circleBg)
            .field("fillImgs", &UiItem::fillImgs)
            .field("grayImg", &UiItem::grayImg)
            .field("collectedIcon", &UiItem::collectedIcon);
    }

    Ref<UiImage> circleBg;
    std::vector<Ref<UiImage>> fillImgs;  // element 1 shows the slot's progress
    Ref<UiImage> grayImg;
    Ref<GameObject> collectedIcon;
};

}  // namespace mb
