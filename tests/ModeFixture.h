#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "host/components/Animator.h"
#include "host/components/AudioChannel.h"
#include "modes/CanvasManager.h"
#include "modes/GameManager.h"
#include "modes/Parallax.h"

// The category scenes (Piano, Instruments, Sounds, Lullabies) as the mode player (GameManager) and
// the mode canvas (CanvasManager) see them: modes "Mode_<m>" whose first child is the mode's
// parallax layer, and sound channels "Channel_<j>".
class ModeTest : public EngineTest {
protected:
    // Gives each clip 30 seconds of sound, so that nothing ends while a test runs.
    void setClipLengths(const std::vector<std::string>& clips) {
        for (const std::string& clip : clips) engine->setClipLength(clip, 30);
    }

    // A fresh engine with the scene built from `json` under `sceneName` (the name picks the
    // scene's kind), its clips given their length, and its first frame run.
    void openScene(const std::string& json, const std::string& sceneName,
                   const std::vector<std::string>& clips, std::uint64_t seed = 1) {
        makeEngine(60, seed);
        setClipLengths(clips);
        loadScene(json, sceneName);
        frames(1);
    }

    mb::GameManager& game() { return *mb::GameManager::instance.get(); }
    mb::CanvasManager& canvas() { return *mb::CanvasManager::instance.get(); }
    mb::AudioChannel& channel(const std::string& name) {
        return *object(name).getComponent<mb::AudioChannel>();
    }
    mb::AudioChannel& channel(int j) { return channel("Channel_" + std::to_string(j)); }
    mb::Animator& animator(const std::string& name) {
        return *object(name).getComponent<mb::Animator>();
    }
    bool layerRuns(int mode) {
        return object("Mode_" + std::to_string(mode))
            .transform()
            .child(0)
            ->gameObject()
            .getComponent<mb::Parallax>()
            ->enabled();
    }

    // A second of the piano piece under a held keyboard, then the keyboard let go for 2.5 s: past
    // the wait (2 s in the test scenes) after which the player pauses the piece.
    void playThenLetGo() {
        game().SelectPianoBtns();
        seconds(1);
        game().DeselectPianoBtns();
        seconds(2.5);
    }

    // The pointer down or up at a screen point, for one frame.
    void pointer(bool down, mb::Vec2 at = {960, 540}) {
        engine->input().setPointer(down, at);
        engine->step();
    }
};
