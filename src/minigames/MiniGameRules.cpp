#include "minigames/MiniGameRules.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace mb {

namespace {

constexpr SpawnBand kAcross{SpawnBand::Axis::X, 100, 100};  // x in [-(W - 100), W - 100]
constexpr Vec3 kUp{0, 1, 0}, kDown{0, -1, 0}, kLeft{-1, 0, 0}, kRight{1, 0, 0};

MiniGameRules make(SpawnBand spawn, Vec3 drift) {
    MiniGameRules r;
    r.spawn = spawn;
    r.drift = drift;
    return r;
}

std::array<MiniGameRules, 8> makeTable() {
    std::array<MiniGameRules, 8> t;
    // 0: items rise and are tapped; the hero stays put.
    t[0] = make(kAcross, kUp);
    t[0].tapCollects = true;
    // 1: items fall; the hero walks sideways under them and catches.
    t[1] = make(kAcross, kDown);
    t[1].drag = {.moves = true, .horizontalOnly = true, .xMargin = 250};
    t[1].walks = true;
    t[1].firesCatch = true;
    // 2: items come from the right; the hero jumps for them and climbs up at the end.
    t[2] = make({SpawnBand::Axis::Y, 300, 200}, kLeft);
    t[2].jumps = true;
    t[2].endingMove = EndingMove::ClimbUp;
    // 3: items fall; the hero moves sideways.
    t[3] = make(kAcross, kDown);
    t[3].drag = {.moves = true, .horizontalOnly = true, .xMargin = 250};
    // 4: items fall; the hero moves within a box and catches.
    t[4] = make(kAcross, kDown);
    t[4].drag = {.moves = true, .xMargin = 250, .yLowMargin = 240, .yHighMargin = 450};
    t[4].firesCatch = true;
    // 5: items rise and are tapped; the cat with its balloons shows at the end.
    t[5] = make(kAcross, kUp);
    t[5].tapCollects = true;
    t[5].showsCatWithBalloons = true;
    // 6: items come from the left; the hero moves within a box, caught items shrink, and the
    // bear's particle plays at the end.
    t[6] = make({SpawnBand::Axis::Y, 300, 300}, kRight);
    t[6].drag = {.moves = true, .xMargin = 130, .yLowMargin = 300, .yHighMargin = 400};
    t[6].shrinksCaught = true;
    t[6].playsBearParticle = true;
    // 7: items come from the right; the hero flies within a box until the bar is full, then
    // flies back to where it started.
    t[7] = make({SpawnBand::Axis::Y, 300, 300}, kLeft);
    t[7].drag = {.moves = true,
                 .stopsWhenBarFull = true,
                 .xMargin = 250,
                 .yLowMargin = 300,
                 .yHighMargin = 390};
    t[7].endingMove = EndingMove::ReturnFlight;
    return t;
}

}  // namespace

const MiniGameRules& rulesFor(int miniGameIndex) {
    static const std::array<MiniGameRules, 8> table = makeTable();
    static const MiniGameRules neutral;
    if (miniGameIndex < 0 || miniGameIndex >= static_cast<int>(table.size())) return neutral;
    return table[static_cast<std::size_t>(miniGameIndex)];
}

std::optional<int> secondPieceNumber(const std::string& name) {
    const std::size_t first = name.find('_');
    if (first == std::string::npos) return std::nullopt;
    const std::size_t begin = first + 1;
    const std::size_t end = std::min(name.find('_', begin), name.size());
    int value = 0;
    const char* from = name.data() + begin;
    const char* to = name.data() + end;
    auto [ptr, ec] = std::from_chars(from, to, value);
    if (ec != std::errc() || ptr != to || from == to) return std::nullopt;
    return value;
}

}  // namespace mb
