/*
 * Builds the clip catalogue and script runner from a run request, reporting a catalogue that fails
 * to load on the given stream.
 */
#include "platform/Backend.h"

namespace mb {

std::optional<ClipSources> RunRequest::clipCatalogue(std::ostream& errors) const {
    Result<ClipSources> catalogue = loadClipCatalogue(clipsDir, recordingsRoot);
    if (!catalogue) {
        errors << "musicbox: " << catalogue.error() << "\n";
        return std::nullopt;
    }
    // Moved, so the loaded catalogue is not copied.
    return std::move(*catalogue);
}

ScriptRunner RunRequest::scriptRunner(std::ostream& errors) const {
    ScriptRunner runner(engine, errors);
    for (const RunnerCommand& command : scriptCommands) runner.addCommand(command);
    return runner;
}

}  // namespace mb
