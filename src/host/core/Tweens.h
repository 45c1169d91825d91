#pragma once

#include <vector>

#include "host/core/Math.h"
#include "host/core/Ref.h"
#include "host/core/Transform.h"

namespace mb {

// Moves a transform's world x, world y, local y, local position or local scale to a target over a
// duration of scaled time, with out-quadratic easing. A tween whose transform is destroyed ends
// silently.
class Tweens {
public:
    enum class Kind { WorldX, WorldY, LocalY, LocalPosition, LocalScale };

    void moveX(Transform& t, float x, float duration) { add(t, Kind::WorldX, {x, 0, 0}, duration); }
    void moveY(Transform& t, float y, float duration) { add(t, Kind::WorldY, {0, y, 0}, duration); }
    void moveLocalY(Transform& t, float y, float duration) {
        add(t, Kind::LocalY, {0, y, 0}, duration);
    }
    void moveLocal(Transform& t, Vec3 p, float duration) {
        add(t, Kind::LocalPosition, p, duration);
    }
    void scale(Transform& t, Vec3 s, float duration) { add(t, Kind::LocalScale, s, duration); }
    void scale(Transform& t, float s, float duration) { scale(t, Vec3{s, s, s}, duration); }

    // Stops every running tween where it stands, without completing it.
    void killAll() { tweens_.clear(); }
    std::size_t running() const { return tweens_.size(); }

    // Advances every tween by a scaled frame time; called by the frame loop.
    void update(double deltaTime);

private:
    // The transform is read through a plain pointer; the reference only tells whether it is
    // still alive, which reads its count without taking a lock (two atomic read-modify-writes
    // per tween per frame otherwise). Objects go away only between updates, so a transform
    // alive when its tween is checked stays alive while the tween writes it.
    struct Tween {
        Transform* target;
        Ref<Transform> alive;
        Vec3 from;
        Vec3 to;
        Kind kind;
        double duration;
        double elapsed = 0;
    };

    void add(Transform& t, Kind kind, Vec3 to, float duration);
    static Vec3 read(const Transform& t, Kind kind);
    static void write(Transform& t, Kind kind, Vec3 value);

    std::vector<Tween> tweens_;
};

}  // namespace mb
