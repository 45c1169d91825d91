#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/ChannelFeed.h"
#include "host/audio/ClipBank.h"
#include "host/audio/CommandRing.h"
#include "host/audio/Mixer.h"

namespace mb {

class Engine;

// The mix of a device's sound output. The main thread tells it after every frame what the
// channels did; the audio thread asks it for sound. The two meet only in a lock-free
// single-producer single-consumer ring of commands (CommandRing) that neither waits on: the main
// thread keeps what does not fit for the next frame, and the audio thread takes what is there
// and mixes, so the real-time thread never blocks on a lock.
class LiveMix {
public:
    static constexpr std::size_t kRingCapacity = 1024;
    // The channel of the app's own sounds; the scene's channels count up from 0.
    static constexpr std::uint32_t kOwnChannel = 0xffffffff;

    explicit LiveMix(const ClipBank& clips);
    explicit LiveMix(ChannelFeed::ClipLookup clips);

    // Main thread, after each frame.
    void afterFrame(Engine& engine);
    // Main thread: every channel fades out (the app is leaving).
    void silence();
    // Main thread: sounds a clip of the app's own, on no channel of the scene (the goodbye tune).
    void playOwn(const ClipAudio* clip);
    // Audio thread: `frames` stereo frames, 2 * frames floats.
    void render(float* out, std::size_t frames);

    // Commands waiting for room in the ring (main thread).
    std::size_t backlog() const { return backlog_.size(); }

private:
    void handOver();

    ChannelFeed feed_;
    std::vector<MixerCommand> backlog_;
    CommandRing<MixerCommand, kRingCapacity> ring_;
    Mixer mixer_;  // the audio thread's alone
};

}  // namespace mb
