/*
 * Checks how the player component keeps one date and time in app.just: created on a first launch,
 * loaded on later ones, replaced when its content is corrupt, left alone when it cannot be read,
 * and held in memory when nothing can be written. In the fixture a launch is start() followed by
 * addPlayer(), which loads or creates the file at once. The data folder outlives the engine, so
 * calling both again plays the next launch. The log tells which way the load took; savedData and
 * the file's bytes tell the result. The last test does the same with the real program.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "RunProgram.h"
#include "flow/Player.h"
#include "flow/SaveSystem.h"
#include "host/save/NrbfCodec.h"

namespace {

// The clock reads this at every start(), so a player that begins a new save holds exactly this
// value.
const mb::DateTime kLaunch = *mb::DateTime::parseIso("2026-12-22T09:00:00");

class SaveFile : public EngineTest {
protected:
    // The old engine is destroyed before the new one is built; the assignment alone would have
    // both alive for a moment. The clock has to be set before addPlayer(), since a new save takes
    // its time from it.
    mb::Engine& start(bool developerMode = false) {
        mb::EngineOptions options;
        options.dataDir = data.path();
        options.developerMode = developerMode;
        engine.reset();
        engine = std::make_unique<mb::Engine>(options, registry);
        engine->setClockStart(kLaunch);
        return *engine;
    }
    mb::Player& addPlayer() { return engine->createObject("Player").addComponent<mb::Player>(); }
    std::filesystem::path file() const { return data.path() / "app.just"; }
    std::vector<std::uint8_t> bytes() const {
        const std::string text = readText(file());
        return {text.begin(), text.end()};
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a test goes on to load it.
    void writeBytes(const std::vector<std::uint8_t>& b) const {
        std::ofstream(file(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    mb::NrbfReadResult readFile() const {
        return mb::readDateTimeRecord(bytes(), "PlayerData", "savedData");
    }
    std::string path() const { return data.path().string() + "/app.just"; }
};

TEST_F(SaveFile, FirstLaunchCreatesTheFileWithTheLaunchTimeAndALaterLaunchReadsIt) {
    start();
    mb::Player& player = addPlayer();
    EXPECT_EQ(engine->log().lines(), std::vector<std::string>{"Data created at: " + path()});
    EXPECT_EQ(player.savedData, kLaunch);
    const mb::NrbfReadResult stored = readFile();
    ASSERT_EQ(stored.status, mb::NrbfReadResult::Status::Ok) << stored.error;
    EXPECT_EQ(stored.record.value, kLaunch);
    EXPECT_EQ(stored.record.value.kind(), mb::DateTimeKind::Local);
    EXPECT_EQ(stored.record.libraryName, mb::kMusicBoxLibraryName);
    EXPECT_TRUE(player.gameObject().persistent());

    start();  // the next launch, a day later
    // start() set the clock back to kLaunch, so it is moved on by 24 x 3600 x 10,000,000 ticks of
    // 100 nanoseconds. Now a savedData equal to kLaunch can only have come from the file.
    engine->setClockStart(kLaunch.addTicks(24LL * 3600 * 10'000'000));
    mb::Player& again = addPlayer();
    EXPECT_EQ(engine->log().lines(), std::vector<std::string>{"Data loaded at: " + path()});
    EXPECT_EQ(again.savedData, kLaunch);
}

TEST_F(SaveFile, ASecondPlayerRemovesItselfWithoutReadingTheFile) {
    start();
    mb::Player& first = addPlayer();
    mb::GameObject& second = engine->createObject("Player2");
    second.addComponent<mb::Player>();
    EXPECT_EQ(mb::Player::instance.get(), &first);
    // The one line is from the first player creating the file; a second load would have added
    // another.
    EXPECT_EQ(engine->log().lines().size(), 1u);
    // The second player's object is looked for only after a frame, as its removal need not take
    // effect at once.
    frames(1);
    EXPECT_EQ(engine->find("Player2"), nullptr);
}

TEST_F(SaveFile, SavingTwiceKeepsOnlyTheLastValueAndDeleteStartsTheClockAfresh) {
    start();
    mb::Player& player = addPlayer();
    // One tick is the smallest step a date can take, so even the closest stale value would show.
    player.savedData = kLaunch.addTicks(1);
    player.SavePlayer();
    player.savedData = kLaunch.addTicks(2);
    player.SavePlayer();
    EXPECT_EQ(readFile().record.value, kLaunch.addTicks(2));
    // The file is as long as a single record, so the second save replaced the first and did not
    // append to it. The date in the compared record differs, but that does not change the length.
    EXPECT_EQ(bytes().size(), mb::writeDateTimeRecord({std::string(mb::kMusicBoxLibraryName),
                                                       "PlayerData", "savedData", kLaunch})
                                  .size());

    engine->log().clear();
    player.DeletePlayer();
    EXPECT_EQ(engine->log().lines(), std::vector<std::string>{"Data deleted at: " + path()});
    EXPECT_FALSE(std::filesystem::exists(file()));
    player.DeletePlayer();  // no file: nothing happens, nothing is logged
    EXPECT_EQ(engine->log().lines().size(), 1u);

    // Moves the clock on, so that a new save made now differs from both the launch time and the
    // value saved before.
    seconds(2);
    player.LoadPlayer();
    EXPECT_EQ(player.savedData, engine->now());
    EXPECT_EQ(readFile().record.value, engine->now());
    EXPECT_EQ(engine->log().lines().back(), "Data created at: " + path());
}

TEST_F(SaveFile, FilesOfAnotherWriterLoadToTheirValues) {
    struct Case {
        std::string file;
        std::int64_t ticks;
    };
    // Ticks count from the start of year 1, hence 0 for the earliest date. 2026-12-22 at 09:00 is
    // 739971 days and 9 hours later, which gives 639335268000000000. The local, UTC and
    // unspecified files share that number: loading does not shift the time between zones.
    const Case cases[] = {{"local-2026-12-22T09-00-00.just", 639335268000000000},
                          {"utc-2026-12-22T09-00-00.just", 639335268000000000},
                          {"unspecified-2026-12-22T09-00-00.just", 639335268000000000},
                          {"local-ambiguous-dst-2026-12-22T09-00-00.just", 639335268000000000},
                          {"local-0001-01-01T00-00-00.just", 0},
                          {"local-9999-12-31T23-59-59.just", 3155378975990000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file of the case before is still there, so the copy must be allowed to overwrite it.
        std::filesystem::copy_file(
            std::filesystem::path(MUSICBOX_SOURCE_DIR) / "tests/data/nrbf" / c.file, file(),
            std::filesystem::copy_options::overwrite_existing);
        start();
        mb::Player& player = addPlayer();
        EXPECT_EQ(player.savedData.ticks(), c.ticks);
        EXPECT_EQ(engine->log().lines(), std::vector<std::string>{"Data loaded at: " + path()});
    }
}

TEST_F(SaveFile, AnUnreadableFileIsReplacedByANewClockAsOnAFirstLaunch) {
    std::filesystem::copy_file(
        std::filesystem::path(MUSICBOX_SOURCE_DIR) / "tests/data/nrbf/other-class-version.bin",
        file());
    start();
    mb::Player& player = addPlayer();
    // The order matters: the bad file is reported and set aside as app.just.corrupt, then a new
    // one is made as on a first launch.
    EXPECT_EQ(engine->log().lines(), (std::vector<std::string>{"Data corrupted at: " + path(),
                                                               "Data created at: " + path()}));
    EXPECT_EQ(player.savedData, kLaunch);
    EXPECT_EQ(readFile().status, mb::NrbfReadResult::Status::Ok);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "app.just.corrupt"));
}

// A file that cannot be opened or read is no corrupt file: it is told, never replaced, and the run
// plays on with a new clock in memory. We run as root, whom permissions would not stop, so the
// cases are what no one can read; every failure to open or read takes the same way.
TEST_F(SaveFile, AFileThatCannotBeReadIsLeftAsItIsAndTheClockStaysInMemory) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*make)(const std::filesystem::path& file);
        const char* reason;
    };
    // Opening a fifo for reading normally waits for a writer, and none ever comes here, so the
    // load must find out that it is no regular file without such a wait.
    const Case cases[] = {
        {"folder", [](const auto& file) { std::filesystem::create_directory(file); },
         "cannot read FILE: not a regular file"},
        {"fifo", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
         "cannot read FILE: not a regular file"},
        {"dangling link", [](const auto& file) { std::filesystem::create_symlink("gone", file); },
         "cannot open FILE: No such file or directory"},
        {"link through a file",
         [](const auto& file) {
             // The link leads through "plain", which is a file and not a folder, so the system
             // reports a different error than for a missing target.
             std::ofstream(file.parent_path() / "plain") << "x";
             std::filesystem::create_symlink("plain/app.just", file);
         },
         "cannot open FILE: Not a directory"},
        {"symlink loop", [](const auto& file) { std::filesystem::create_symlink(file, file); },
         "cannot open FILE: Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The engine goes before its data folder is emptied for the next case. remove_all deletes
        // links themselves and does not follow them, so the loop and the dangling link do no harm.
        engine.reset();
        std::filesystem::remove_all(data.path());
        std::filesystem::create_directory(data.path());
        c.make(file());
        // symlink_status looks at the link itself; following it would fail for the cases whose
        // target cannot be reached. The link's target is noted too, since a link replaced by
        // another link would have the same type.
        const auto before = std::filesystem::symlink_status(file()).type();
        const auto target = before == std::filesystem::file_type::symlink
                                ? std::filesystem::read_symlink(file())
                                : std::filesystem::path();
        start();
        mb::Player& player = addPlayer();
        std::string reason = c.reason;
        reason.replace(reason.find("FILE"), 4, path());
        // The message goes to the diagnostics, while the game's own log stays empty: nothing was
        // loaded, created or found corrupt.
        EXPECT_EQ(engine->diagnostics().lines(),
                  std::vector<std::string>{reason +
                                           "; left as it is, the clock starts afresh in memory"});
        EXPECT_TRUE(engine->log().lines().empty());
        EXPECT_EQ(player.savedData, kLaunch);
        EXPECT_EQ(std::filesystem::symlink_status(file()).type(), before);
        if (before == std::filesystem::file_type::symlink) {
            EXPECT_EQ(std::filesystem::read_symlink(file()), target);
        }
        // Neither a set-aside copy nor a temporary file may appear, as nothing is to be written
        // for this failure.
        EXPECT_FALSE(std::filesystem::exists(data.path() / "app.just.corrupt"));
        EXPECT_FALSE(std::filesystem::exists(data.path() / "app.just.tmp"));
    }
}

// A good record followed by a hole (a sparse file): only the limit is read, and only that much
// is kept as the corrupt copy; at the limit the reader itself judges the bytes.
TEST_F(SaveFile, AFileLargerThanTheLimitIsReadAndKeptOnlyUpToIt) {
    // One tick before the launch, so that a value taken from this file differs from the kLaunch of
    // a new save.
    const std::vector<std::uint8_t> good = mb::writeDateTimeRecord(
        {std::string(mb::kMusicBoxLibraryName), "PlayerData", "savedData", kLaunch.addTicks(-1)});
    const std::size_t limit = mb::SaveSystem::kMaxFileBytes;
    struct Case {
        std::uintmax_t size;
        std::string reason;
    };
    // At exactly the limit the reader gets the whole file and complains of the bytes after the
    // record. One byte more is refused for its size alone, and so is 3 GiB, a size that a signed
    // 32-bit number could not hold.
    const Case cases[] = {
        {limit, "offset " + std::to_string(good.size()) + ": " +
                    std::to_string(limit - good.size()) + " bytes follow the message end"},
        {limit + 1, "larger than 65536 bytes, far more than the one record a save file holds"},
        {3ull << 30, "larger than 65536 bytes, far more than the one record a save file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        writeBytes(good);
        // Growing the file fills the new part with zeros, so the good record stays at the front.
        std::filesystem::resize_file(file(), c.size);
        start();
        mb::Player& player = addPlayer();
        EXPECT_EQ(engine->log().lines(), (std::vector<std::string>{"Data corrupted at: " + path(),
                                                                   "Data created at: " + path()}));
        EXPECT_EQ(engine->diagnostics().lines(),
                  std::vector<std::string>{path() + ": " + c.reason});
        EXPECT_EQ(player.savedData, kLaunch);
        EXPECT_EQ(readFile().record.value, kLaunch);
        const std::string kept = readText(data.path() / "app.just.corrupt");
        // The copy is cut to the limit even when the file had 3 GiB, and the record at its start
        // is unchanged.
        ASSERT_EQ(kept.size(), limit);
        EXPECT_EQ(kept.substr(0, good.size()), std::string(good.begin(), good.end()));
    }
}

// Every cut and every changed byte of a good file: no crash, and a readable file afterwards.
TEST_F(SaveFile, CorruptFilesNeverCrashAndAlwaysLeaveAReadableFile) {
    const std::vector<std::uint8_t> good = mb::writeDateTimeRecord(
        {std::string(mb::kMusicBoxLibraryName), "PlayerData", "savedData", kLaunch.addTicks(-1)});
    std::vector<std::vector<std::uint8_t>> inputs;
    // Starts with the empty file and stops one byte short of the whole, which would be a good
    // file.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        inputs.emplace_back(good.begin(), good.begin() + cut);
    for (std::size_t i = 0; i < good.size(); ++i)
        for (std::uint8_t v :
             {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(good[i] ^ 0x01)}) {
            std::vector<std::uint8_t> changed = good;
            // A byte that already has the value would leave the good file as it was. For a byte of
            // 0x00 that leaves 0xFF and 0x01 to try.
            if (changed[i] == v) continue;
            changed[i] = v;
            inputs.push_back(changed);
        }
    for (const auto& input : inputs) {
        writeBytes(input);
        start();
        mb::Player& player = addPlayer();
        // Whichever way the load went, the file must now parse and agree with the player, so the
        // next launch would get the same time.
        const mb::NrbfReadResult after = readFile();
        ASSERT_EQ(after.status, mb::NrbfReadResult::Status::Ok) << after.error;
        EXPECT_EQ(after.record.value, player.savedData);
        const auto& log = engine->log().lines();
        // Both outcomes are allowed, because a changed byte inside the stored date can still make
        // a valid record with another time. A corrupt one must give the new clock, not the good
        // record's time one tick earlier.
        if (log.front() == "Data corrupted at: " + path())
            EXPECT_EQ(player.savedData, kLaunch);
        else
            EXPECT_EQ(log, std::vector<std::string>{"Data loaded at: " + path()});
    }
}

TEST_F(SaveFile, AFolderThatCannotBeWrittenKeepsTheClockInMemory) {
    // A regular file where the data folder should be: nothing can be created inside it.
    std::ofstream(data.path() / "blocked") << "x";
    // start() would use the normal data folder, so this engine is built by hand.
    mb::EngineOptions options;
    options.dataDir = data.path() / "blocked";
    engine = std::make_unique<mb::Engine>(options, registry);
    engine->setClockStart(kLaunch);
    mb::Player& player = addPlayer();
    ASSERT_EQ(engine->log().lines().size(), 1u);
    // Only the beginning of the line is compared: rfind with position 0 gives 0 exactly when the
    // text starts with it.
    EXPECT_EQ(
        engine->log().lines()[0].rfind(
            "Data could not be saved at: " + (data.path() / "blocked").string() + "/app.just", 0),
        0u);
    EXPECT_EQ(player.savedData, kLaunch);
    player.savedData = kLaunch.addTicks(5);
    player.SavePlayer();  // still no crash, one more line
    EXPECT_EQ(engine->log().lines().size(), 2u);
    EXPECT_EQ(player.savedData, kLaunch.addTicks(5));
}

TEST_F(SaveFile, DevelopmentKeysActOnlyWithTheDeveloperOption) {
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer);
        // The pass before left its file; without it the new player creates one holding kLaunch.
        std::filesystem::remove(file());
        start(developer);
        mb::Player& player = addPlayer();
        frames(1);
        engine->log().clear();
        for (const char* key : {"P", "I", "O"}) {
            engine->input().pressKey(key);
            frames(1);
        }
        const std::vector<std::string> expected =
            developer ? std::vector<std::string>{"Data deleted at: " + path(),
                                                 "Data loaded at: " + path()}
                      : std::vector<std::string>{};
        EXPECT_EQ(engine->log().lines(), expected);
        EXPECT_TRUE(std::filesystem::exists(file()));
        // I, O and P in one frame: only the first in that order acts.
        engine->log().clear();
        // Pressed in the reverse of the order in which they count, to show that the order of
        // pressing does not matter.
        engine->input().pressKey("P");
        engine->input().pressKey("O");
        engine->input().pressKey("I");
        player.savedData = kLaunch.addTicks(7);
        frames(1);
        EXPECT_EQ(engine->log().lines().size(), 0u);  // saving logs nothing
        EXPECT_EQ(readFile().record.value, developer ? kLaunch.addTicks(7) : kLaunch);
    }
}

TEST(SaveFileRunner, AFreshRunCreatesTheFileAtTheGivenLocalTimeAndTheNextReadsIt) {
    TempFolder folder;
    const std::string file = (folder.path() / "data").string() + "/app.just";
    // Both runs use the same data folder inside the temporary one, so the second finds what the
    // first has written.
    const ProgramRun first = runMusicBox(folder, "wait 1\n", "--now 2026-12-22T09:00:00");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Other output may follow, so only the start is compared: the save is the first thing the
    // program reports.
    EXPECT_EQ(first.out.rfind("Data created at: " + file + "\n", 0), 0u) << first.out;
    const std::string stored = readText(file);
    const auto record = mb::readDateTimeRecord(
        {reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()}, "PlayerData",
        "savedData");
    ASSERT_EQ(record.status, mb::NrbfReadResult::Status::Ok);
    EXPECT_EQ(record.record.value, kLaunch);
    EXPECT_EQ(record.record.value.kind(), mb::DateTimeKind::Local);

    const ProgramRun second = runMusicBox(folder, "wait 1\n", "--now 2026-12-23T09:00:00");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out.rfind("Data loaded at: " + file + "\n", 0), 0u) << second.out;
}

}  // namespace
