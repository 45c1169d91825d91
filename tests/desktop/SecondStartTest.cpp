// A second start on the same data folder, while a copy shows its window: it asks that copy to come
// to the front and leaves with 0, and the first copy hears it on its next frame.

#include <gtest/gtest.h>

#include <string>

#include "FileText.h"
#include "RunProgram.h"
#include "TempFolder.h"

namespace {

TEST(SecondStart, BringsTheFirstCopyToTheFrontAndLeaves) {
    TempFolder folder;
    const auto data = folder.path() / "data";
    const std::string options = "--windowed --fast --data-dir '" + data.string() + "'";
    // The first copy's script comes from a pipe: it holds the folder while it waits for more.
    RunningMusicBox first(folder, options + " --script -");
    ASSERT_TRUE(first.write("frames 1\n"));
    ASSERT_NE(first.readLine(), "");

    const ProgramRun second = runMusicBoxWith(folder, options);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "musicbox: Music Box is already open on the data folder " +
                              data.string() + "; it comes to the front\n");

    ASSERT_TRUE(first.write("frames 2\n"));
    EXPECT_EQ(first.finish(), 0);
    const std::string firstErr = readText(folder.path() / "running-err.txt");
    EXPECT_NE(firstErr.find("window: another start asked for Music Box; to the front"),
              std::string::npos)
        << firstErr;
}

}  // namespace
