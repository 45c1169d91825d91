#pragma once

#include <memory>
#include <ostream>

#include "platform/Backend.h"

namespace mb {

struct CommandLine;

// The backend the options ask for: headless with --headless, else the desktop window.
std::unique_ptr<Backend> makeBackend(const CommandLine& options, std::ostream& errors);

}  // namespace mb
