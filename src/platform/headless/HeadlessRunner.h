#pragma once

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "host/core/Engine.h"

namespace mb {

// Drives an engine from a script, one command per line ("#" starts a comment):
//   wait S            advance S real seconds (whole frames)
//   frames N          advance N frames
//   press X Y         put the pointer down at screen pixel (X, Y); origin at the bottom left
//   move X Y          move the pointer (held or not)
//   release           lift the pointer
//   tap X Y           press, then release one frame later
//   click NAME        press and release at the centre of the shown object named NAME
//   hold NAME S       press on it, wait S seconds, release
//   key K             press key K
//   touches N         N fingers down; the extra ones hold still
//   timescale S       set the time scale
//   expect-scene NAME fail unless NAME is the current scene
//   expect-log LINE   fail unless the debug log has had exactly that line
//   dump FILE         write the scene's objects and their state as JSON
//   call NAME CLASS OP [ARG]
//                     call a bindable operation of a component on the shown object NAME, as a
//                     control bound in the scene data would (ARG: a number, a text, or an
//                     object's name for operations that take an object)
//   quit              the app-quit moment, then stop with exit code 0
// Each input command takes effect in the next frame, which it runs. The end of the script quits
// the same way. A failed expectation or a bad line prints its line number and the reason and
// stops with exit code 1; so does a configuration error of the engine.
class HeadlessRunner {
public:
    // A command's handler gets the words after the command and returns an error text, or "".
    using Command = std::function<std::string(const std::vector<std::string>& args)>;

    HeadlessRunner(Engine& engine, std::ostream& errors);
    void addCommand(const std::string& name, Command command);
    int run(std::istream& script, const std::string& scriptName);

    // Runs frames for a span of real seconds; false if the engine stopped on an error.
    bool advance(int frames);

private:
    std::string execute(const std::vector<std::string>& words);
    std::string centreOf(const std::string& name, Vec2& out) const;
    std::string call(const std::vector<std::string>& args);
    bool reportFatal();

    Engine& engine_;
    std::ostream& errors_;
    std::map<std::string, Command> commands_;
    Vec2 pointer_;
    bool down_ = false;
    bool quit_ = false;
};

}  // namespace mb
