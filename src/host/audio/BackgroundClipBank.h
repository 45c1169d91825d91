#pragma once

#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/ClipBank.h"

namespace mb {

// The clip bank made on threads of its own, so that a window shows its first frames while a first
// start makes the sounds (some seconds of a small machine's time; a later start reads them from
// the cache in a millisecond). Everything but the making happens on the thread that starts it: the
// first clip asked for waits for the bank, so that no sound is ever lost, and the bank's messages
// reach `report` on that thread.
class BackgroundClipBank {
public:
    BackgroundClipBank(std::map<std::string, ClipSource> catalogue, ClipBankOptions options,
                       ClipBank::Report report);
    ~BackgroundClipBank();
    BackgroundClipBank(const BackgroundClipBank&) = delete;
    BackgroundClipBank& operator=(const BackgroundClipBank&) = delete;

    // The bank once it is made, without waiting; nullptr while it is being made.
    const ClipBank* ifReady();
    // The bank, waiting for it.
    const ClipBank& bank();
    // A clip's sound, waiting for the bank; nullptr for a clip without sound.
    const ClipAudio* find(const std::string& name) { return bank().find(name); }

    // The threads that make the clips, out of the machine's: one is left to the window.
    static unsigned makingThreads(unsigned machineThreads);

private:
    struct Made {
        ClipBank bank;
        std::vector<std::string> messages;
    };
    void take();

    std::map<std::string, ClipSource> catalogue_;  // the making's, until it is done
    ClipBank::Report report_;
    std::future<Made> making_;
    std::optional<ClipBank> bank_;
};

}  // namespace mb
