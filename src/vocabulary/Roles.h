#pragma once

#include <string>

#include "host/core/Ref.h"

// Roles that logic calls on without naming the classes that fill them, because those classes
// build on that logic: the return to the menu ends the level with the analytics reporter and
// sounds the mode player's click; background layers stand still once a mini-game's item bar is
// full. A component that fills a role takes the role's slot when it takes its own `instance`
// slot; role slots are weak like every `instance` slot.
namespace mb {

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

namespace roles {
inline Ref<LevelReporter> levelReporter;
inline Ref<ReturnClick> returnClick;
inline Ref<ItemBar> itemBar;
}  // namespace roles

}  // namespace mb
