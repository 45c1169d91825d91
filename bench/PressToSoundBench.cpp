#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchSetUp.h"
#include "host/audio/ClipBank.h"
#include "host/audio/LiveMix.h"
#include "host/components/AudioChannel.h"
#include "host/components/ScreenView.h"
#include "host/core/Engine.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/SdlAudioOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::kAssets;
constexpr float kAudible = 1e-3f;  // -60 dB of full scale

// On the audio thread: when the first audible sample after a press leaves for the card, and
// when the output last had anything audible in it.
class PressProbe : public mb::SdlAudioOutput::Listener {
public:
    void arm(Clock::time_point pressedAt) {
        pressedAt_ = pressedAt;
        latency_.store(-1);
        toFrameEnd_.store(-1);
        armed_.store(true);
    }
    // On the main thread, after each frame: the first frame to end after the press.
    void frameEnded() {
        if (armed_.load() && toFrameEnd_.load() < 0)
            toFrameEnd_.store(std::chrono::duration<double>(Clock::now() - pressedAt_).count());
    }
    double toFrameEnd() const { return toFrameEnd_.load(); }
    // Seconds from the press to its sound at the card, once heard.
    std::optional<double> latency() const {
        const double s = latency_.load();
        return s < 0 ? std::nullopt : std::optional<double>(s);
    }
    Clock::time_point lastSound() const { return Clock::time_point(Clock::duration(last_.load())); }

    void heard(const float* samples, std::size_t frames) override {
        const Clock::time_point now = Clock::now();
        std::size_t first = frames;
        for (std::size_t i = 0; i < 2 * frames; ++i)
            if (std::fabs(samples[i]) > kAudible) {
                first = i / 2;
                break;
            }
        if (first == frames) return;
        last_.store(now.time_since_epoch().count());
        if (!armed_.exchange(false)) return;
        // The card plays this buffer after the one it is playing now, which is as long as this
        // one, and the sound starts `first` frames into it.
        const double played = std::chrono::duration<double>(now - pressedAt_).count() +
                              static_cast<double>(frames + first) / mb::kSampleRate;
        latency_.store(played);
    }

private:
    Clock::time_point pressedAt_;
    std::atomic<bool> armed_{false};
    std::atomic<double> latency_{-1};
    std::atomic<double> toFrameEnd_{-1};
    std::atomic<Clock::rep> last_{0};
};

void pushMouse(Uint32 type, mb::Vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
}

// A tap on the first animal of the Sounds scene, in a window: from the finger lifting (a button
// acts on release) to the first sound of the animal leaving for the sound card: the wait for the
// frame loop, the frame, the hand-over to the audio thread, and the card's buffer. The lead-in
// silence of the recording itself is taken off. Without a display SDL's dummy video driver stands
// in, and without a chosen sound card SDL's disk driver (set SDL_AUDIODRIVER to time a real card).
// Counters are milliseconds.
void BM_PressToSound(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!std::getenv("SDL_AUDIODRIVER")) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    const std::filesystem::path folder = bench::scratchFolder();
    const mb::ClipBank bank = bench::allClips(folder / "cache");
    bench::GameSetUp game(folder);
    std::vector<double> latencies;
    std::vector<double> toFrames;  // from the lift to the end of the next frame
    int missed = 0;
    {
        mb::Engine engine(game.options, game.registry);
        mb::WindowOptions desktop;
        desktop.windowed = true;
        desktop.artFile = kAssets / "art" / "sprites.json";
        desktop.cacheDir = folder / "cache";
        mb::DesktopWindow window(engine, desktop, std::cerr);
        if (!window.open()) {
            state.SkipWithError("no window");
            return;
        }
        mb::LiveMix mix(bank);
        mb::SdlAudioOutput output;
        PressProbe probe;
        output.setListener(&probe);
        if (!output.start(mix)) {
            state.SkipWithError("no sound output");
            return;
        }
        engine.addFrameBoundaryHook([&](double) {
            mix.afterFrame(engine);
            probe.frameEnded();
        });
        engine.start("Sounds");
        for (int i = 0; i < 3; ++i) engine.step(1.0 / 60);
        mb::GameObject* animal = engine.find("Sound_0");
        if (!animal) {
            state.SkipWithError("no Sound_0 in the Sounds scene");
            return;
        }
        const mb::Vec2 centre = mb::ScreenView(engine).centreOf(*animal);
        const mb::Letterbox box = window.letterbox();
        const mb::Vec2 at =
            box.toWindow({centre.x, static_cast<float>(box.logicalHeight) - centre.y});

        const int presses = static_cast<int>(state.range(0));
        std::thread driver([&] {
            std::mt19937 random(7);
            std::uniform_int_distribution<int> phase(0, 17);
            std::uniform_int_distribution<int> hold(30, 120);  // a child's tap
            // The scene fades in before it takes taps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            for (int n = 0; n < presses; ++n) {
                // Quiet first, then a press at any point of a frame.
                while (Clock::now() - probe.lastSound() < std::chrono::milliseconds(150))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::this_thread::sleep_for(std::chrono::milliseconds(phase(random)));
                pushMouse(SDL_MOUSEMOTION, at);
                pushMouse(SDL_MOUSEBUTTONDOWN, at);
                std::this_thread::sleep_for(std::chrono::milliseconds(hold(random)));
                probe.arm(Clock::now());
                pushMouse(SDL_MOUSEBUTTONUP, at);
                const auto giveUp = Clock::now() + std::chrono::seconds(1);
                while (!probe.latency() && Clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (auto s = probe.latency()) {
                    latencies.push_back(*s);
                    toFrames.push_back(probe.toFrameEnd());
                } else
                    ++missed;
            }
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        for (auto _ : state) window.play();
        driver.join();
        // How long the animal's own recording is silent before it sounds, which is no delay of
        // ours: the shortest lead-in of the recordings the taps put on channels.
        std::optional<double> leadIn;
        engine.forEachObject([&](mb::GameObject& o) {
            for (mb::AudioChannel* c : o.getComponents<mb::AudioChannel>()) {
                const mb::ClipAudio* clip = bank.find(c->clip.name);
                if (!clip || c->clip.name.rfind("sound_", 0) != 0) continue;
                const auto samples = clip->view();
                std::size_t i = 0;
                while (i < samples.size() && std::fabs(samples[i]) <= kAudible) ++i;
                const double s = static_cast<double>(i / mb::kOutputChannels) / mb::kSampleRate;
                leadIn = std::min(leadIn.value_or(s), s);
            }
        });
        for (double& s : latencies) s -= leadIn.value_or(0);
        state.counters["lead_in_ms"] = 1000 * leadIn.value_or(0);
        mix.silence();
        output.stop();
    }
    std::filesystem::remove_all(folder);
    if (latencies.empty()) {
        state.SkipWithError("no press was heard");
        return;
    }
    const auto ms = [](std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return 1000 * v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
    };
    state.counters["median_ms"] = ms(latencies, 0.5);
    state.counters["p95_ms"] = ms(latencies, 0.95);
    state.counters["max_ms"] = ms(latencies, 1.0);
    state.counters["to_frame_end_median_ms"] = ms(toFrames, 0.5);
    state.counters["missed"] = missed;
}
BENCHMARK(BM_PressToSound)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
