#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/core/Math.h"

namespace mb {

// What sets the mini-games apart, by mini-game number, in one table: the same controller, items
// and hero play every mini-game, and only these rules and the scene data differ. W and H below
// are half the canvas width and height.

// Items appear along one axis of the spawner, within [-(half - lowMargin), half - highMargin].
struct SpawnBand {
    enum class Axis { None, X, Y };
    Axis axis = Axis::None;  // None: every item appears at the spawner itself
    float lowMargin = 0;
    float highMargin = 0;
};

// How the hero follows a drag: the anchored position moves by the drag and each axis is kept
// within [-(W - xMargin), W - xMargin] and [-(H - yLowMargin), H - yHighMargin].
struct DragRule {
    bool moves = false;
    bool horizontalOnly = false;
    bool stopsWhenBarFull = false;
    float xMargin = 0;
    float yLowMargin = 0;
    float yHighMargin = 0;
};

// The hero's own move once the item bar is full.
enum class EndingMove { None, ClimbUp, ReturnFlight };

struct MiniGameRules {
    SpawnBand spawn;
    Vec3 drift;                // the items' direction along their own axes; zero: they stay put
    bool tapCollects = false;  // items keep their pointer-event trigger
    bool showsCatWithBalloons = false;
    bool playsBearParticle = false;
    EndingMove endingMove = EndingMove::None;
    DragRule drag;
    bool walks = false;          // the hero's "Walk" follows press and release
    bool jumps = false;          // the jump control works
    bool firesCatch = false;     // "Catch" on each caught item
    bool shrinksCaught = false;  // a caught item shrinks away
};

// The rules of a mini-game number; any number but 0 to 7 gets the neutral defaults.
const MiniGameRules& rulesFor(int miniGameIndex);

// The entry of a list kept by mini-game number, or nullptr when the list has none for it.
template <class T>
const T* entryFor(const std::vector<T>& list, int miniGameIndex) {
    if (miniGameIndex < 0 || static_cast<std::size_t>(miniGameIndex) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(miniGameIndex)];
}

// The decimal number in the second "_"-separated piece of a name: 3 for the scene "MiniGame_3",
// 1 for the sprite "pear_1"; none when that piece is missing or not a number.
std::optional<int> secondPieceNumber(const std::string& name);

}  // namespace mb
