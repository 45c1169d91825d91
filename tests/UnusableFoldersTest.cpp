#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunProgram.h"

namespace {

// A symlink loop in place of a folder makes every file system call in it fail, as a folder that
// cannot be searched would; we run as root here, which permissions would not stop.
TEST(UnusableFolders, ADataFolderGoesOnWithoutStorageAndAnAssetsFolderStopsTheStart) {
    {
        TempFolder folder;
        const auto data = folder.path() / "data";
        std::filesystem::create_symlink(data, data);
        const ProgramRun run = runMusicBox(folder, "wait 3\nexpect-scene MainScene\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.rfind((data / "settings.json").string() +
                                    ": cannot be read: Too many levels of symbolic links",
                                0),
                  0u)
            << run.err;
        EXPECT_NE(run.err.find("the settings are kept in memory"), std::string::npos) << run.err;
    }
    struct Case {
        const char* loop;  // inside the assets folder
        const char* message;
    };
    const Case cases[] = {
        {"", "musicbox: no assets folder at \"ASSETS\" (--assets names one)\n"},
        {"scenes",
         "ASSETS/scenes/scenes.json: cannot be read: Too many levels of symbolic links\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        TempFolder folder;
        const auto assets = folder.path() / "assets";
        const auto loop = *c.loop ? assets / c.loop : assets;
        std::filesystem::create_directories(loop.parent_path());
        std::filesystem::create_symlink(loop, loop);
        const ProgramRun run =
            runMusicBox(folder, "wait 3\n", "--assets '" + assets.string() + "'");
        EXPECT_EQ(run.exitCode, 1);
        std::string message = c.message;
        message.replace(message.find("ASSETS"), 6, assets.string());
        EXPECT_EQ(run.err, message);
    }
}

}  // namespace
