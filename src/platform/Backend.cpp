#include "platform/Backend.h"

namespace mb {

std::optional<std::map<std::string, ClipSource>> RunRequest::clipCatalogue(
    std::ostream& errors) const {
    std::map<std::string, ClipSource> catalogue;
    if (std::string e = loadClipCatalogue(clipsDir, catalogue); !e.empty()) {
        errors << "musicbox: " << e << "\n";
        return std::nullopt;
    }
    return catalogue;
}

ScriptRunner RunRequest::scriptRunner(std::ostream& errors) const {
    ScriptRunner runner(engine, errors);
    for (const RunnerCommand& command : scriptCommands) runner.addCommand(command);
    return runner;
}

}  // namespace mb
