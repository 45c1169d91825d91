#pragma once

namespace mb {

// The sounds the desktop plays for its own moments. The sound output fills this in; until then
// the app is silent.
class DesktopSounds {
public:
    virtual ~DesktopSounds() = default;
    // Starts the short tune that tells a grown-up the app is leaving; returns its length in
    // seconds, which the app waits before it closes.
    virtual double playLeaveTune() = 0;
};

// No sound at all: the tune lasts no time.
class SilentSounds : public DesktopSounds {
public:
    double playLeaveTune() override { return 0; }
};

}  // namespace mb
