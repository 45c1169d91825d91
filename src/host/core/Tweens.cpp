/*
 * Animates transforms over time. add() stores the start value with the goal; update() then
 * advances the tweens, writes each eased value back and erases those that are finished or whose
 * transform is gone. Values travel as a Vec3 whatever the kind, so read() and write() must agree
 * on which components a kind uses.
 */
#include "host/core/Tweens.h"

#include <algorithm>

#include "host/core/GameTime.h"

namespace mb {

void Tweens::add(Transform& t, Kind kind, Vec3 to, float duration) {
    // The start value is captured here, not at the first update. A negative duration becomes 0, so
    // such a tween ends on the next update.
    tweens_.push_back(
        {&t, t.ref(), read(t, kind), to, kind, std::max(0.0, static_cast<double>(duration))});
}

Vec3 Tweens::read(const Transform& t, Kind kind) {
    switch (kind) {
        case Kind::WorldX:
            return {t.position().x, 0, 0};
        case Kind::WorldY:
            return {0, t.position().y, 0};
        case Kind::LocalY:
            return {0, t.localPosition().y, 0};
        case Kind::LocalPosition:
            return t.localPosition();
        case Kind::LocalScale:
            return t.localScale();
    }
    return {};
}

void Tweens::write(Transform& t, Kind kind, Vec3 v) {
    switch (kind) {
        case Kind::WorldX: {
            // The position is read afresh for each write, so an x tween and a y tween can run
            // together on one transform.
            Vec3 p = t.position();
            p.x = v.x;
            t.setPosition(p);
            break;
        }
        case Kind::WorldY: {
            Vec3 p = t.position();
            p.y = v.y;
            t.setPosition(p);
            break;
        }
        case Kind::LocalY: {
            Vec3 p = t.localPosition();
            p.y = v.y;
            t.setLocalPosition(p);
            break;
        }
        case Kind::LocalPosition:
            t.setLocalPosition(v);
            break;
        case Kind::LocalScale:
            t.setLocalScale(v);
            break;
    }
}

void Tweens::update(double deltaTime) {
    std::erase_if(tweens_, [deltaTime](Tween& tw) {
        if (tw.alive.empty()) return true;
        Transform* t = tw.target;
        tw.elapsed += deltaTime;
        // Within the clock's tolerance of its duration a tween has finished, as waits have.
        const bool finished = tw.elapsed + kTimeEpsilon >= tw.duration;
        const double u = finished ? 1.0 : tw.elapsed / tw.duration;
        // Fast start, slow end: at half the time, u = 0.5 gives 1 - 0.25 = 0.75 of the way.
        const float eased = static_cast<float>(1.0 - (1.0 - u) * (1.0 - u));
        // A finished tween lands exactly on its target: callers wait for that value.
        write(*t, tw.kind, finished ? tw.to : tw.from + (tw.to - tw.from) * eased);
        return finished;
    });
}

}  // namespace mb
