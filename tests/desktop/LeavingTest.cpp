// The app in a window starts only where it can be seen, and a signal asking it to end ends it
// cleanly, child lock or not: the built executable, run as a session would run it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"

extern char** environ;

namespace {

// This process's environment without `unset` and the MUSICBOX_* variables, the configuration
// folder inside `folder`, and `set` (NAME=VALUE) added.
std::vector<std::string> environmentFor(const TempFolder& folder,
                                        const std::vector<std::string>& unset,
                                        const std::vector<std::string>& set) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name.rfind("MUSICBOX_", 0) == 0 || name == "XDG_CONFIG_HOME" ||
            std::find(unset.begin(), unset.end(), name) != unset.end())
            continue;
        out.push_back(entry);
    }
    out.push_back("XDG_CONFIG_HOME=" + (folder.path() / "config-home").string());
    out.insert(out.end(), set.begin(), set.end());
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// Starts musicbox with these arguments; the file actions give it its standard streams. It
// begins with the signals to end at their defaults, as a session starts it (a test runner may
// ignore some).
pid_t start(std::vector<std::string> arguments, std::vector<std::string> environment,
            const posix_spawn_file_actions_t& streams) {
    arguments.insert(arguments.begin(), MUSICBOX_EXE);
    std::vector<char*> argv = pointers(arguments), envp = pointers(environment);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigemptyset(&none);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, MUSICBOX_EXE, &streams, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : pid;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without a display SDL falls back to a video driver that shows nothing; the app refuses it
// before it plays, reports or sounds anything, unless the user named that driver.
TEST(DesktopRun, WithoutADisplayTheAppSaysSoAndDoesNotPlayUnseen) {
    const struct {
        const char* what;
        std::vector<std::string> set;
        int exitCode;
        bool plays;
    } cases[] = {
        {"no display and no driver named", {}, 1, false},
        {"the offscreen driver named", {"SDL_VIDEODRIVER=offscreen"}, 0, true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const auto script = folder.write("s.txt", "wait 1\n");
        const auto out = folder.path() / "out.txt", err = folder.path() / "err.txt";
        const auto data = folder.path() / "data";
        std::vector<std::string> set = c.set;
        set.push_back("SDL_AUDIODRIVER=dummy");
        posix_spawn_file_actions_t streams;
        posix_spawn_file_actions_init(&streams);
        posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&streams, 1, out.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_addopen(&streams, 2, err.c_str(), O_WRONLY | O_CREAT, 0644);
        const pid_t pid = start(
            // The ads' flow sends its first event within the second, so a run that plays leaves
            // a delivered event behind.
            {"--fast", "--seed", "1", "--ads", "fill", "--data-dir", data.string(), "--script",
             script.string()},
            environmentFor(folder, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, set),
            streams);
        posix_spawn_file_actions_destroy(&streams);
        ASSERT_GT(pid, 0) << c.what;
        EXPECT_EQ(exitCodeOf(pid), c.exitCode) << c.what << ": " << readText(err);
        const bool refused =
            readText(err).find("musicbox: no display to open a window on (") != std::string::npos;
        EXPECT_EQ(refused, !c.plays) << c.what << ": " << readText(err);
        // The analytics client's delivered events.
        EXPECT_EQ(std::filesystem::exists(data / "analytics.jsonl"), c.plays) << c.what;
    }
}

// A full-screen window under the child lock, in a mini-game, sent a signal once it plays: it
// quits as a grown-up leaving does (the quit moment reports the level as left) and exits with 0.
// Its frame log comes through a pipe and bounds the run: a signal the app let pass would leave
// it playing on.
TEST(DesktopRun, ASignalToEndTheAppQuitsItCleanlyUnderTheChildLock) {
    constexpr int kMostFramesAfterTheSignal = 600;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string name = signal == SIGTERM  ? "SIGTERM"
                                 : signal == SIGHUP ? "SIGHUP"
                                                    : "SIGINT";
        TempFolder folder;
        const auto err = folder.path() / "err.txt";
        const auto data = folder.path() / "data";
        int log[2], frames[2];
        ASSERT_EQ(pipe2(log, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(frames, O_CLOEXEC), 0);
        posix_spawn_file_actions_t streams;
        posix_spawn_file_actions_init(&streams);
        posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&streams, log[1], 1);
        posix_spawn_file_actions_addopen(&streams, 2, err.c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_adddup2(&streams, frames[1], 3);
        const pid_t pid = start({"--scene", "MiniGame_0", "--seed", "1", "--data-dir",
                                 data.string(), "--frame-log", "/dev/fd/3"},
                                environmentFor(folder, {}, {"SDL_AUDIODRIVER=dummy"}), streams);
        posix_spawn_file_actions_destroy(&streams);
        close(log[1]);
        close(frames[1]);
        ASSERT_GT(pid, 0) << name;

        // The game's log says when the level plays; the pipes end when the app does.
        std::string said;
        long shown = 0, shownAtSignal = -1;
        bool playedOn = false;
        pollfd ends[2] = {{log[0], POLLIN, 0}, {frames[0], POLLIN, 0}};
        while (ends[0].fd >= 0 || ends[1].fd >= 0) {
            if (poll(ends, 2, -1) < 0) break;
            for (pollfd& end : ends) {
                if (end.fd < 0 || end.revents == 0) continue;
                char chunk[4096];
                const ssize_t n = read(end.fd, chunk, sizeof chunk);
                if (n <= 0) {
                    close(end.fd);
                    end.fd = -1;
                    continue;
                }
                if (end.fd == log[0])
                    said.append(chunk, static_cast<std::size_t>(n));
                else
                    shown += std::count(chunk, chunk + n, '\n');
            }
            if (shownAtSignal < 0 && said.find("Level started") != std::string::npos) {
                kill(pid, signal);
                shownAtSignal = shown;
            }
            if (shownAtSignal >= 0 && !playedOn &&
                shown - shownAtSignal > kMostFramesAfterTheSignal) {
                playedOn = true;
                kill(pid, SIGKILL);
            }
        }
        EXPECT_EQ(exitCodeOf(pid), 0) << name << ": " << readText(err);
        EXPECT_FALSE(playedOn) << name << ": the app played on";
        EXPECT_NE(readText(err).find("signal: " + name + " received; leaving"), std::string::npos)
            << name << ": " << readText(err);
        EXPECT_NE(said.find("Level finished"), std::string::npos) << name;
        EXPECT_NE(readText(data / "analytics.jsonl").find("\"result\":\"leave\""),
                  std::string::npos)
            << name << ": the quit moment reported the level as left";
        EXPECT_TRUE(std::filesystem::exists(data / "settings.json")) << name;
    }
}

}  // namespace
