/*
 * Runs mb::DataFolder against real files: atomic writes, reads, removal, the clearing of leftover
 * .tmp files and the exact error texts. The fixture gives each test its own scratch folder, which
 * the test either hands to a DataFolder directly or uses as the parent of a path that is missing
 * or blocked. Results are checked twice over, through the values and errors returned and through a
 * listing of what is really on disk. Several expected errors end in the operating system's own
 * wording, so they rest on POSIX error codes and their English texts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FileText.h"
#include "host/base/DataFolder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder per test, removed afterwards.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and it
        // names the real folder only after the call.
        std::string pattern = (fs::temp_directory_path() / "musicbox-datafolder-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override { fs::remove_all(scratch_); }

    static std::vector<std::string> namesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator promises no order, so without the sort the comparisons with literal
        // lists could fail at random.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path scratch_;
};

TEST_F(DataFolderTest, WritesReadsReplacesAndRemoves) {
    // Neither level of this path exists yet: the failing read must not depend on the folder, and
    // the first write has to create both levels.
    mb::DataFolder data(scratch_ / "not" / "yet");
    std::string error;
    EXPECT_FALSE(data.exists("app.just"));
    EXPECT_FALSE(data.read("app.just", &error));
    EXPECT_EQ(error, "cannot open " + (scratch_ / "not/yet/app.just").string() +
                         ": No such file or directory");

    const Bytes first = {1, 2, 3, 4, 5};
    ASSERT_TRUE(data.writeAtomically("app.just", first, &error)) << error;
    EXPECT_TRUE(data.exists("app.just"));
    EXPECT_EQ(data.read("app.just", &error), first);

    // One byte replaces five, so a write over the old file without truncating it would read back
    // as 9, 2, 3, 4, 5.
    const Bytes second = {9};
    ASSERT_TRUE(data.writeAtomically("app.just", second, &error)) << error;
    EXPECT_EQ(data.read("app.just", &error), second);
    // The slash makes the write create the folder saves. An empty file must read back as a value
    // holding no bytes, which is not the same as a failed read.
    ASSERT_TRUE(data.writeAtomically("saves/empty.just", {}, &error)) << error;
    EXPECT_EQ(data.read("saves/empty.just", &error), Bytes{});
    // The exact listing also proves that the writes left no temporary file beside their targets.
    EXPECT_EQ(namesIn(data.root()), (std::vector<std::string>{"app.just", "saves"}));

    EXPECT_TRUE(data.remove("app.just", &error)) << error;
    EXPECT_FALSE(data.exists("app.just"));
    EXPECT_TRUE(data.remove("app.just", &error)) << "a missing file counts as removed";
}

TEST_F(DataFolderTest, ALeftoverTemporaryFileIsNotTheFile) {
    mb::DataFolder data(scratch_);
    writeText(scratch_ / "app.just.tmp", "half a file");
    EXPECT_FALSE(data.exists("app.just"));
    std::string error;
    EXPECT_FALSE(data.read("app.just", &error));

    const Bytes bytes = {7, 7, 7};
    ASSERT_TRUE(data.writeAtomically("app.just", bytes, &error)) << error;
    EXPECT_EQ(data.read("app.just", &error), bytes);
    EXPECT_EQ(namesIn(scratch_), std::vector<std::string>{"app.just"});
}

// What a kill between the write and the rename leaves behind goes at the next start; other files,
// and the temporaries of folders further down, stay.
TEST_F(DataFolderTest, LeftoverTemporaryFilesAreRemovedAtStart) {
    for (const char* name :
         {"app.just.tmp", "settings.json.tmp", "advertising_id.tmp", "app.just", "notes.tmp.txt"})
        writeText(scratch_ / name, "x");
    fs::create_directory(scratch_ / "saves");
    writeText(scratch_ / "saves/old.just.tmp", "x");
    // A folder is kept even though its name ends in .tmp, just as notes.tmp.txt is kept because
    // .tmp is not at its end.
    fs::create_directory(scratch_ / "folder.tmp");
    mb::DataFolder data(scratch_);
    data.removeLeftoverTemporaries();
    EXPECT_EQ(namesIn(scratch_),
              (std::vector<std::string>{"app.just", "folder.tmp", "notes.tmp.txt", "saves"}));
    EXPECT_EQ(namesIn(scratch_ / "saves"), std::vector<std::string>{"old.just.tmp"});
    // Clearing a folder that does not exist must neither fail nor create it.
    mb::DataFolder(scratch_ / "missing").removeLeftoverTemporaries();
    EXPECT_FALSE(fs::exists(scratch_ / "missing"));
}

TEST_F(DataFolderTest, OnlyARegularFileIsRead) {
    // Opening a FIFO for reading normally blocks until a writer comes, so a read without the check
    // on the file type would hang here.
    ASSERT_EQ(mkfifo((scratch_ / "app.just").c_str(), 0644), 0);
    fs::create_directory(scratch_ / "folder");
    mb::DataFolder data(scratch_);
    for (const char* name : {"app.just", "folder"}) {
        std::string error;
        EXPECT_FALSE(data.exists(name));
        EXPECT_FALSE(data.read(name, &error));  // at once: a FIFO is not opened for reading
        EXPECT_EQ(error, "cannot read " + (scratch_ / name).string() + ": not a regular file");
    }
}

TEST_F(DataFolderTest, NamesThePathAndTheReasonWhenTheFolderCannotBeMade) {
    // Root ignores permissions, so a regular file in the way is what stops the folder.
    writeText(scratch_ / "blocker", "");
    mb::DataFolder data(scratch_ / "blocker" / "data");
    const std::string folder = (scratch_ / "blocker/data").string();
    std::string error;

    EXPECT_FALSE(data.writeAtomically("app.just", Bytes{1}, &error));
    EXPECT_EQ(error, "cannot create folder " + folder + ": Not a directory");
    EXPECT_FALSE(data.read("app.just", &error));
    EXPECT_EQ(error, "cannot open " + folder + "/app.just: Not a directory");
    EXPECT_FALSE(data.remove("app.just", &error));
    EXPECT_EQ(error, "cannot remove " + folder + "/app.just: Not a directory");
    EXPECT_FALSE(data.exists("app.just"));
    // The error text is optional: with a null pointer the failure shows in the result alone.
    EXPECT_FALSE(data.writeAtomically("app.just", Bytes{1}, nullptr));
}

TEST_F(DataFolderTest, AFailedReplaceLeavesNoTemporaryFile) {
    // A file cannot be renamed over a folder, so the write gets as far as the replacement and
    // fails there, when a temporary file may already exist.
    fs::create_directory(scratch_ / "taken");
    mb::DataFolder data(scratch_);
    std::string error;
    EXPECT_FALSE(data.writeAtomically("taken", Bytes{1}, &error));
    EXPECT_EQ(error, "cannot replace " + (scratch_ / "taken").string() + ": Is a directory");
    EXPECT_EQ(namesIn(scratch_), std::vector<std::string>{"taken"});
}

TEST_F(DataFolderTest, RefusesNamesOutsideTheFolder) {
    writeText(scratch_ / "outside", "x");
    mb::DataFolder data(scratch_ / "data");
    // The last name steps into a and then climbs two levels, ending beside the data folder just as
    // ../outside does, so looking at the start of a name is not enough.
    for (const std::string name : {"", "/etc/hostname", "../outside", "a/../../outside"}) {
        std::string error;
        EXPECT_FALSE(data.writeAtomically(name, Bytes{1}, &error)) << name;
        EXPECT_EQ(error, "file name \"" + name + "\" is not inside " + data.root().string());
        EXPECT_FALSE(data.read(name, &error)) << name;
        EXPECT_FALSE(data.remove(name, &error)) << name;
        EXPECT_FALSE(data.exists(name)) << name;
    }
    EXPECT_TRUE(fs::exists(scratch_ / "outside"));
}
