#pragma once

#include <string>

#include "host/core/Ref.h"

// Roles that logic calls on without naming the classes that fill them, because those classes
// build on that logic: the return to the menu ends the level with the analytics reporter and
// sounds the mode player's click; background layers stand still once a mini-game's item bar is
// full; the carousel tells which of its slot buttons ignore a tap. A component that fills a role
// takes the role's slot when it takes its own `instance` slot; role slots are weak like every
// `instance` slot.
namespace mb {

class GameObject;

// Records the end of a level with the reason the child left it.
class LevelReporter {
public:
    virtual void EndLevel(std::string result) = 0;

protected:
    ~LevelReporter() = default;
};

// The click a category scene sounds when the child goes back to the menu.
class ReturnClick {
public:
    virtual void PlayReturnClick() = 0;

protected:
    ~ReturnClick() = default;
};

// The item bar of a mini-game.
class ItemBar {
public:
    // True when every slot is full.
    virtual bool CheckFillStatus() const = 0;

protected:
    ~ItemBar() = default;
};

// Controls that take a press and yet may do nothing with it, as the carousel's side slots.
class QuietControls {
public:
    // True when a press that went to target will do nothing.
    virtual bool IgnoresPress(const GameObject& target) const = 0;

protected:
    ~QuietControls() = default;
};

namespace roles {
inline Ref<LevelReporter> levelReporter;
inline Ref<ReturnClick> returnClick;
inline Ref<ItemBar> itemBar;
inline Ref<QuietControls> quietControls;
}  // namespace roles

}  // namespace mb
