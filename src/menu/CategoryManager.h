#pragma once

#include "host/components/HitBox.h"
#include "host/scene/Reflect.h"

namespace mb {

// The drag input of the main menu: moves its own object, the carousel's drag layer, under the
// finger, at most 10 world units either side of where it stood at the press and pulled towards
// world y 0, and switches the category buttons off once a drag has carried the layer far enough
// that the release should not count as a tap. Does nothing while its hit box is disabled or the
// menu is re-arming after a release.
class CategoryManager : public Component {
public:
    static void describe(ClassBuilder<CategoryManager>&) {}

    void start() override;
    void update() override;
    void dumpState(Data& state) const override;

private:
    Vec3 GetMouseWorldPos() const;

    Vec3 mouseOffset;
    float mouseZ_axis = 0;
    bool checkOnce = false;
    float oldX = 0;
    float savedX = 0;
    Ref<HitBox> bc2d;
};

}  // namespace mb
