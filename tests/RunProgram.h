#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FileText.h"
#include "TempFolder.h"

// Runs the musicbox executable headless with a script, in a folder of its own.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The shell command that runs musicbox with these options (already quoted for the shell). The run
// sees none of the user's own configuration: its configuration folder is `folder`/config-home,
// and the MUSICBOX_* variables are cleared unless `environment` (assignments such as
// "MUSICBOX_AD_SDK_KEY=...") sets them.
inline std::string musicBoxCommand(const TempFolder& folder, const std::string& options,
                                   const std::string& environment = "") {
    return "env -u MUSICBOX_AD_SDK_KEY -u MUSICBOX_BANNER_AD_UNIT -u MUSICBOX_INTERSTITIAL_AD_UNIT "
           "-u MUSICBOX_STORE_BASE_ADDRESS -u MUSICBOX_PACKAGE_ID XDG_CONFIG_HOME='" +
           (folder.path() / "config-home").string() + "' " + environment + " " +
           std::string(MUSICBOX_EXE) + " " + options;
}

// Runs musicbox with these options and no standard input (see musicBoxCommand).
inline ProgramRun runMusicBoxWith(const TempFolder& folder, const std::string& options,
                                  const std::string& environment = "") {
    const auto out = folder.path() / "out.txt", err = folder.path() / "err.txt";
    const std::string command = musicBoxCommand(folder, options, environment) + " > '" +
                                out.string() + "' 2> '" + err.string() + "' < /dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

// A musicbox run that goes on while the test talks to it: the test writes its standard input and
// reads its standard output through pipes; its standard error goes to `folder`/running-err.txt.
class RunningMusicBox {
public:
    RunningMusicBox(const TempFolder& folder, const std::string& options) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        const std::string command = musicBoxCommand(folder, options) + " 2> '" +
                                    (folder.path() / "running-err.txt").string() + "'";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = ::fdopen(out[0], "r");
    }
    ~RunningMusicBox() { finish(); }
    RunningMusicBox(const RunningMusicBox&) = delete;
    RunningMusicBox& operator=(const RunningMusicBox&) = delete;

    bool write(const std::string& text) {
        return input_ >= 0 &&
               ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // The next line of its standard output, waiting for it; "" once the output ends.
    std::string readLine() {
        std::string line;
        for (int c; output_ && (c = std::fgetc(output_)) != EOF && c != '\n';)
            line.push_back(static_cast<char>(c));
        return line;
    }
    // Ends its standard input, reads the rest of its output and returns its exit code.
    int finish() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        while (output_ && std::fgetc(output_) != EOF) {
        }
        if (output_) std::fclose(output_);
        output_ = nullptr;
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_)
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* output_ = nullptr;
    int exitCode_ = -1;
};

inline ProgramRun runMusicBox(const TempFolder& folder, const std::string& script,
                              const std::string& options = "",
                              const std::string& environment = "") {
    const auto scriptFile = folder.write("script.txt", script);
    return runMusicBoxWith(folder,
                           "--headless --data-dir '" + (folder.path() / "data").string() +
                               "' --script '" + scriptFile.string() + "' " + options,
                           environment);
}
