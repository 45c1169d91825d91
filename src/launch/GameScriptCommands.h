#pragma once

// Script lines that know the game's own objects, added to the runner's built-in ones.

#include <vector>

#include "script/ScriptRunner.h"

namespace mb {

// The game's lines: `answer correct|wrong` at the parental gate.
const std::vector<RunnerCommand>& gameScriptCommands();
// The runner's lines, then the game's: what a script may say, as help and the README list them.
std::vector<RunnerCommand> allScriptCommands();

}  // namespace mb
