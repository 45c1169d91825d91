/*
 * Stores each line first, so sinks already find it in lines().
 */
#include "host/services/Log.h"

namespace mb {

void Log::write(const std::string& line) {
    lines_.push_back(line);
    for (const Sink& sink : sinks_) sink(line);
}

}  // namespace mb
