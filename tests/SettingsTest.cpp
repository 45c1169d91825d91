#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace {

class SettingsTest : public EngineTest {
protected:
    std::string read(const std::string& name) {
        std::ifstream in(data.path() / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(SettingsTest, PersistAcrossEnginesInTheSameDataFolder) {
    makeEngine();
    engine->settings().setInt("LastOpenedIndex", 3);
    engine->settings().setInt("levelCount", -12);
    engine->step();
    ASSERT_TRUE(std::filesystem::exists(data.path() / "settings.json")) << "written after a frame";
    makeEngine();
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex"), 3);
    EXPECT_EQ(engine->settings().getInt("levelCount"), -12);
    EXPECT_EQ(engine->settings().getInt("MiniGamesPanel", 9), 9);
    EXPECT_TRUE(engine->diagnostics().lines().empty());
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideWithOneDiagnosticsLine) {
    const std::vector<std::string> corrupt = {
        "{\"LastOpenedIndex\": 3",           // cut short
        "[1, 2]",                            // not an object
        "{\"LastOpenedIndex\": \"three\"}",  // not a number
        "{\"LastOpenedIndex\": 1.5}",        // not a whole number
    };
    for (const std::string& text : corrupt) {
        SCOPED_TRACE(text);
        std::filesystem::remove(data.path() / "settings.json.bad");
        data.write("settings.json", text);
        makeEngine();
        ASSERT_EQ(engine->diagnostics().lines().size(), 1u);
        const std::string& line = engine->diagnostics().lines().front();
        EXPECT_EQ(line.rfind((data.path() / "settings.json").string() + ": ", 0), 0u) << line;
        EXPECT_NE(line.find("settings.json.bad"), std::string::npos) << line;
        EXPECT_TRUE(engine->log().lines().empty());
        EXPECT_EQ(read("settings.json.bad"), text);
        EXPECT_FALSE(std::filesystem::exists(data.path() / "settings.json"));
        EXPECT_TRUE(engine->settings().values().empty());

        engine->settings().setInt("MiniGamesPanel", 1);
        makeEngine();
        EXPECT_EQ(engine->settings().getInt("MiniGamesPanel"), 1) << "a fresh file replaces it";
        EXPECT_TRUE(engine->diagnostics().lines().empty());
    }
}

}  // namespace
