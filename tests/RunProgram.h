#pragma once

#include <sys/wait.h>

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

// Runs musicbox with these options (already quoted for the shell) and no standard input. The run
// sees none of the user's own configuration: its configuration folder is `folder`/config-home,
// and the MUSICBOX_* variables are cleared unless `environment` (assignments such as
// "MUSICBOX_AD_SDK_KEY=...") sets them.
inline ProgramRun runMusicBoxWith(const TempFolder& folder, const std::string& options,
                                  const std::string& environment = "") {
    const auto out = folder.path() / "out.txt", err = folder.path() / "err.txt";
    const std::string command =
        "env -u MUSICBOX_AD_SDK_KEY -u MUSICBOX_BANNER_AD_UNIT -u MUSICBOX_INTERSTITIAL_AD_UNIT "
        "-u MUSICBOX_STORE_BASE_ADDRESS -u MUSICBOX_PACKAGE_ID XDG_CONFIG_HOME='" +
        (folder.path() / "config-home").string() + "' " + environment + " " +
        std::string(MUSICBOX_EXE) + " " + options + " > '" + out.string() + "' 2> '" +
        err.string() + "' < /dev/null";
    const int status = std::system(command.c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

inline ProgramRun runMusicBox(const TempFolder& folder, const std::string& script,
                              const std::string& options = "",
                              const std::string& environment = "") {
    const auto scriptFile = folder.write("script.txt", script);
    return runMusicBoxWith(folder,
                           "--headless --data-dir '" + (folder.path() / "data").string() +
                               "' --script '" + scriptFile.string() + "' " + options,
                           environment);
}
