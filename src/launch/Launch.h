#pragma once

#include <ostream>

namespace mb {

class Backend;
struct CommandLine;

// The one place that builds a run of the app for whichever backend runs it: checks the assets
// and the build configuration, builds the logs, the device services (the ad network, the
// advertising id, the analytics client, the backend's URL opener) and the engine with every
// component class, then hands the engine to the backend. Returns the exit code: 2 for a bad
// option or a script that cannot be read, 1 when the app cannot start.
int launch(const CommandLine& options, Backend& backend, std::ostream& out, std::ostream& errors);

}  // namespace mb
