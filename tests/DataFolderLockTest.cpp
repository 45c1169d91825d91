/*
 * Checks that a data folder has one user at a time, first on the lock class itself and then on
 * whole runs of the program. The class tests cover taking and releasing the lock and the reasons
 * for failing to get it. The program tests hold the folder, either with a lock in the test or with
 * a running copy, and then start another copy, which has to leave with exit code 1 and touch
 * nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "AnalyticsFiles.h"
#include "FileText.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "host/base/DataFolderLock.h"

namespace {

namespace fs = std::filesystem;
using State = mb::DataFolderLock::State;

// A flock belongs to the open file description, so two locks in one process meet as two
// processes would.
TEST(DataFolderLock, OneHolderAtATimeAndTheLockGoesWithIt) {
    TempFolder folder;
    // Neither of the two folders exists yet, so the lock has to create the whole path before it
    // can put its file there.
    const fs::path data = folder.path() / "not" / "yet";
    // Kept in an optional so that the test can end the lock at a chosen moment with reset().
    std::optional<mb::DataFolderLock> first(std::in_place, data);
    EXPECT_EQ(first->state(), State::Held) << first->error();
    EXPECT_TRUE(fs::is_regular_file(data / mb::DataFolderLock::kFileName));
    EXPECT_EQ(mb::DataFolderLock(data).state(), State::InUse);
    first.reset();
    EXPECT_EQ(mb::DataFolderLock(data).state(), State::Held) << "a file left behind is no lock";
}

TEST(DataFolderLock, SaysWhyItCannotLock) {
    // The expected error is the temporary folder's path followed by the text given here, since the
    // path differs from run to run.
    const struct {
        const char* name;
        fs::path (*prepare)(const fs::path& root);  // returns the data folder
        State state;
        const char* error;  // after the root
    } cases[] = {
        {"the folder under a file",
         [](const fs::path& root) {
             writeText(root / "file", "");
             return root / "file" / "data";
         },
         State::NoFolder, "/file/data: Not a directory"},
        {"a folder in the lock file's place",
         [](const fs::path& root) {
             fs::create_directory(root / mb::DataFolderLock::kFileName);
             return root;
         },
         State::Unlockable, "/musicbox.lock: Is a directory"},
        {"a link in the lock file's place",
         [](const fs::path& root) {
             // The link points to nothing. Following it while creating the lock file would make
             // "elsewhere", which the last check of the loop looks for.
             fs::create_symlink(root / "elsewhere", root / mb::DataFolderLock::kFileName);
             return root;
         },
         State::Unlockable, "/musicbox.lock: Too many levels of symbolic links"},
        {"a FIFO in the lock file's place",
         [](const fs::path& root) {
             ::mkfifo((root / mb::DataFolderLock::kFileName).c_str(), 0644);
             // Opening a FIFO can wait for someone at its other end, and here nobody comes. The
             // lock has to turn it down without hanging.
             return root;
         },
         State::Unlockable, "/musicbox.lock: not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const mb::DataFolderLock lock(c.prepare(folder.path()));
        EXPECT_EQ(lock.state(), c.state);
        EXPECT_EQ(lock.error(), folder.path().string() + c.error);
        EXPECT_FALSE(fs::exists(folder.path() / "elsewhere"));
    }
}

// Maps each file name to its content, so comparing two of these maps finds files added, removed or
// changed, whatever order the folder lists them in.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readText(entry.path());
    return files;
}

// A copy turned away has built nothing: a damaged queue that a start would set aside, and settings
// it would rewrite, are as they were.
TEST(DataFolderLock, ACopyTurnedAwayLeavesTheFolderAsItWas) {
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    fs::create_directory(data);
    writeText(data / mb::SqliteEventQueue::kFileName, "gg");
    writeText(data / "settings.json", "{not json");
    // Taken before the files are listed, so that the lock file is already among them and doesn't
    // show up as a change.
    const mb::DataFolderLock held(data);
    ASSERT_EQ(held.state(), State::Held);
    const auto before = filesIn(data);
    const ProgramRun run = runMusicBox(folder, "wait 1\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "musicbox: another Music Box is using the data folder " + data.string() + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(filesIn(data), before);
}

// The first copy holds the folder while its script, read from a pipe, waits for more; its first
// log line comes after it took the lock.
TEST(DataFolderLock, ASecondCopyOnTheSameDataFolderLeavesWithExitCodeOne) {
    TempFolder folder;
    const fs::path data = folder.path() / "data";
    RunningMusicBox first(folder, "--headless --data-dir '" + data.string() + "' --script -");
    ASSERT_TRUE(first.write("frames 1\n"));
    // Waits for the first log line, which proves that the lock is held. Without it the second copy
    // could start first and get the folder itself.
    ASSERT_NE(first.readLine(), "");

    const ProgramRun second = runMusicBox(folder, "quit\n");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.err,
              "musicbox: another Music Box is using the data folder " + data.string() + "\n");

    EXPECT_EQ(first.finish(), 0) << readText(folder.path() / "running-err.txt");
    // The same command that was just refused now succeeds, so the first copy's end has released
    // the folder.
    const ProgramRun third = runMusicBox(folder, "quit\n");
    EXPECT_EQ(third.exitCode, 0) << third.err;
}

}  // namespace
