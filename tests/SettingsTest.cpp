/*
 * Checks how integer settings are stored in settings.json and what a start does with a file it
 * cannot use. Most tests prepare the data folder, make an engine, which reads the file while it is
 * being made, and then look at the settings, the diagnostics and the files left behind. A bad file
 * is moved to settings.json.bad with one diagnostics line, and the run begins with no stored
 * settings. The last test starts the real program and reads the same message from its standard
 * error.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "RunProgram.h"
#include "host/base/SettingsFile.h"

namespace {

class SettingsTest : public EngineTest {
protected:
    std::string read(const std::string& name) { return readText(data.path() / name); }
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
    // A key that was never stored gives the default passed in, with no diagnostics line.
    EXPECT_EQ(engine->settings().getInt("MiniGamesPanel", 9), 9);
    EXPECT_TRUE(engine->diagnostics().lines().empty());
}

TEST_F(SettingsTest, AStartRemovesTheTemporaryFileOfAKilledWrite) {
    data.write("settings.json", R"({"LastOpenedIndex": 2})");
    // The leftover is cut off in the middle of a key, so the value 2 can only come from
    // settings.json itself.
    data.write("settings.json.tmp", R"({"LastOpe)");
    data.write("app.just.tmp", "");
    makeEngine();
    EXPECT_EQ(engine->settings().getInt("LastOpenedIndex"), 2);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "settings.json.tmp"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "app.just.tmp"));
}

TEST_F(SettingsTest, TheWholeIntegerRangeIsKept) {
    data.write("settings.json", R"({"low": -2147483648, "high": 2147483647})");
    makeEngine();
    // 2147483648 does not fit an int, so the lowest value is written as -2147483647 - 1.
    EXPECT_EQ(engine->settings().getInt("low"), -2147483647 - 1);
    EXPECT_EQ(engine->settings().getInt("high"), 2147483647);
    EXPECT_TRUE(engine->diagnostics().lines().empty());
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideWithOneDiagnosticsLine) {
    // The two numbers just out of range are one past the limits that TheWholeIntegerRangeIsKept
    // accepts. The last text would take a parser that calls itself once per bracket 100000 calls
    // deep.
    const std::vector<std::string> corrupt = {
        "{\"LastOpenedIndex\": 3",            // cut short
        "[1, 2]",                             // not an object
        "{\"LastOpenedIndex\": \"three\"}",   // not a number
        "{\"LastOpenedIndex\": 1.5}",         // not a whole number
        "{\"LastOpenedIndex\": 2147483648}",  // out of the integer range, either way
        "{\"LastOpenedIndex\": -2147483649}",
        "{\"LastOpenedIndex\": 1e300}",
        std::string(100000, '[') + std::string(100000, ']'),  // nested far too deep
    };
    for (const std::string& text : corrupt) {
        SCOPED_TRACE(text);
        // Removed so that the check of the kept file cannot pass on the one from the round before.
        std::filesystem::remove(data.path() / "settings.json.bad");
        data.write("settings.json", text);
        makeEngine();
        ASSERT_EQ(engine->diagnostics().lines().size(), 1u);
        const std::string& line = engine->diagnostics().lines().front();
        // With position 0, rfind matches at the start or not at all, so this asks for the file's
        // path as a prefix.
        EXPECT_EQ(line.rfind((data.path() / "settings.json").string() + ": ", 0), 0u) << line;
        EXPECT_NE(line.find("settings.json.bad"), std::string::npos) << line;
        EXPECT_TRUE(engine->log().lines().empty());
        EXPECT_EQ(read("settings.json.bad"), text);
        EXPECT_FALSE(std::filesystem::exists(data.path() / "settings.json"));
        EXPECT_TRUE(engine->settings().values().empty());

        // No frame runs between this call and the next start, so the value has to reach the file
        // without one.
        engine->settings().setInt("MiniGamesPanel", 1);
        makeEngine();
        EXPECT_EQ(engine->settings().getInt("MiniGamesPanel"), 1) << "a fresh file replaces it";
        EXPECT_TRUE(engine->diagnostics().lines().empty());
    }
}

// The file is written in one pass over the keys, in the layout toJson gives an object.
TEST_F(SettingsTest, TheFileHoldsEveryKeyInTheJsonLayout) {
    // Covers both integer limits and keys that need escaping. In the UTF-8 key the second hex
    // escape ends at the "n", which is no hex digit.
    const std::vector<std::pair<std::string, int>> keys = {
        {"LastOpenedIndex", 3},
        {"levelCount", -2147483647 - 1},
        {"high", 2147483647},
        {"quote\" back\\slash", 1},
        {"tab\tnew\nline\x01", 2},
        {"\xc3\xbcnicode", 4},
        {"", 5},
    };
    makeEngine();
    // Filled from values() and not from keys, so it takes over the store's own order; the
    // comparison below then tests layout and escaping, not the order of the setInt calls.
    mb::Data expected = mb::Data::Object{};
    for (const auto& [key, value] : keys) engine->settings().setInt(key, value);
    for (const auto& [key, value] : engine->settings().values()) expected.set(key, value);
    engine->step();
    EXPECT_EQ(read("settings.json"), mb::toJson(expected, 2) + "\n");
    makeEngine();
    for (const auto& [key, value] : keys) EXPECT_EQ(engine->settings().getInt(key), value) << key;
    EXPECT_TRUE(engine->diagnostics().lines().empty());
}

// Past the size limit the file is not read at all (a huge sparse file costs nothing) and is set
// aside like any bad settings file.
TEST_F(SettingsTest, AFileLargerThanTheLimitIsSetAsideUnread) {
    const auto file = data.path() / "settings.json";
    const std::string start = R"({"LastOpenedIndex": 2})";
    // The limit itself, one byte more, and 3 GiB, which is larger than a signed 32-bit size can
    // hold.
    const std::uintmax_t sizes[] = {mb::SettingsFile::kMaxBytes, mb::SettingsFile::kMaxBytes + 1,
                                    3ull << 30};
    for (const std::uintmax_t size : sizes) {
        SCOPED_TRACE(size);
        // The engine of the round before goes first, so that none is alive while the file is
        // prepared.
        engine.reset();
        std::filesystem::remove(data.path() / "settings.json.bad");
        // A whole object followed by spaces, or by the zeros of a sparse file's hole.
        data.write("settings.json", size > mb::SettingsFile::kMaxBytes + 1
                                        ? start
                                        : start + std::string(size - start.size(), ' '));
        // In the 3 GiB round this extends the short text with zeros; in the others the size
        // already matches and nothing changes.
        std::filesystem::resize_file(file, size);
        makeEngine();
        // The limit is inclusive: spaces after the object are plain JSON white space, so the full
        // 262144 bytes still give the stored 2.
        if (size <= mb::SettingsFile::kMaxBytes) {
            EXPECT_EQ(engine->settings().getInt("LastOpenedIndex"), 2);
            EXPECT_TRUE(engine->diagnostics().lines().empty());
            continue;
        }
        EXPECT_EQ(engine->diagnostics().lines(),
                  std::vector<std::string>{
                      file.string() +
                      ": larger than 262144 bytes, far more than any settings file holds; kept as "
                      "settings.json.bad, starting with no stored settings"});
        EXPECT_EQ(std::filesystem::file_size(data.path() / "settings.json.bad"), size);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(engine->settings().values().empty());
    }
}

// A FIFO would stall the start, a symlink loop would throw from the file system calls; both are
// bad settings files like any other.
TEST_F(SettingsTest, ANameThatIsNoRegularFileIsSetAsideWithoutWaiting) {
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing. They return void,
        // as gtest's ASSERT macros need of the function they are used in.
        void (*make)(const std::filesystem::path& file);
        const char* reason;
    };
    const Case cases[] = {
        {"fifo", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
         "cannot be read: not a regular file"},
        {"symlink loop", [](const auto& file) { std::filesystem::create_symlink(file, file); },
         "cannot be read: Too many levels of symbolic links"},
        {"folder", [](const auto& file) { std::filesystem::create_directory(file); },
         "cannot be read: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = data.path() / "settings.json";
        engine.reset();
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(data.path() / "settings.json.bad");
        c.make(file);
        makeEngine();
        ASSERT_EQ(engine->diagnostics().lines().size(), 1u);
        EXPECT_EQ(engine->diagnostics().lines()[0],
                  file.string() + ": " + c.reason +
                      "; kept as settings.json.bad, starting with no stored settings");
        // symlink_status looks at the name itself; following a link that points to itself would
        // throw instead of giving an answer.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        engine->settings().setInt("MiniGamesPanel", 1);
        makeEngine();
        EXPECT_EQ(engine->settings().getInt("MiniGamesPanel"), 1) << "a fresh file replaces it";
    }
}

// A data folder that cannot be searched is used like one that cannot be written: the run goes on
// without stored settings and says why.
TEST_F(SettingsTest, AnUnusableDataFolderGoesOnWithoutStoredSettings) {
    const auto loop = data.path() / "loop";
    std::filesystem::create_symlink(loop, loop);
    mb::EngineOptions options;
    options.dataDir = loop;
    // Built directly and not through makeEngine, because the data folder has to be the looping
    // link.
    engine = std::make_unique<mb::Engine>(options, registry);
    ASSERT_EQ(engine->diagnostics().lines().size(), 1u);
    EXPECT_EQ(engine->diagnostics().lines()[0],
              (loop / "settings.json").string() +
                  ": cannot be read: Too many levels of symbolic links; it could not be set aside "
                  "(Too many levels of symbolic links), starting with no stored settings");
    engine->settings().setInt("MiniGamesPanel", 1);
    engine->step();
    EXPECT_EQ(engine->settings().getInt("MiniGamesPanel"), 1);
    // The failed write adds the second line, after the one from the start, and the value set above
    // stays readable from memory.
    ASSERT_EQ(engine->diagnostics().lines().size(), 2u);
    EXPECT_NE(engine->diagnostics().lines()[1].find("the settings are kept in memory"),
              std::string::npos)
        << engine->diagnostics().lines()[1];
}

// The settings are read while the engine is made, before the executable attaches standard error
// to its diagnostics: the message must reach the user all the same.
TEST(SettingsRunner, ABadSettingsFileIsToldOnStandardErrorAndTheRunGoesOn) {
    struct Case {
        const char* what;
        std::string text;  // empty: a FIFO
        std::string reason;
    };
    // The cut-off text has 21 characters, so the parser stops at column 22, just past its end.
    // With 256 levels allowed, the 257th bracket is the first one refused, at column 257.
    const Case cases[] = {
        {"cut short", "{\"LastOpenedIndex\": 3", "parse error at line 1, column 22"},
        {"too deep", std::string(50000, '[') + std::string(50000, ']'),
         "nested deeper than 256 levels at line 1, column 257"},
        {"out of range", "{\"LastOpenedIndex\": 2147483648}",
         "LastOpenedIndex: expected a whole number from -2147483648 to 2147483647"},
        {"a FIFO", "", "cannot be read: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto file = folder.path() / "data" / "settings.json";
        std::filesystem::create_directories(file.parent_path());
        if (c.text.empty()) {
            ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        } else {
            // The temporary stream is closed at the end of this statement, so the text is in the
            // file before the program starts.
            std::ofstream(file) << c.text;
        }
        const ProgramRun run = runMusicBox(folder, "wait 3\nexpect-scene MainScene\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // A prefix check again: the message has to be the first thing on standard error.
        EXPECT_EQ(run.err.rfind(file.string() + ": " + c.reason, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("; kept as settings.json.bad, starting with no stored settings\n"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(
            std::filesystem::exists(std::filesystem::symlink_status(file.string() + ".bad")));
    }
}

}  // namespace
