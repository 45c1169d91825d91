#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"

// Runs the musicbox executable headless with a script, in a folder of its own.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs musicbox with these options (already quoted for the shell) and no standard input.
inline ProgramRun runMusicBoxWith(const TempFolder& folder, const std::string& options) {
    const auto out = folder.path() / "out.txt", err = folder.path() / "err.txt";
    const std::string command = std::string(MUSICBOX_EXE) + " " + options + " > '" + out.string() +
                                "' 2> '" + err.string() + "' < /dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

inline ProgramRun runMusicBox(const TempFolder& folder, const std::string& script,
                              const std::string& options = "") {
    const auto scriptFile = folder.write("script.txt", script);
    return runMusicBoxWith(folder, "--headless --data-dir '" + (folder.path() / "data").string() +
                                       "' --script '" + scriptFile.string() + "' " + options);
}
