/*
 * Checks how arguments become a CommandLine, which defaults fill the gaps and what a refusal
 * prints. Most tests go through parse(), which calls the parser inside the test process with
 * string streams in place of the real output. The last two start the built program instead, to see
 * the exit code and error text a user gets. In both, 2 means a refused command line or script; the
 * parser gives 0 when help or the version was printed, and no code at all when the program should
 * go on.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "host/base/SystemData.h"
#include "launch/CommandLine.h"
#include "launch/GameScriptCommands.h"
#include "script/ScriptRunner.h"

namespace {

// What one parse left behind. An empty stop means the program would go on to run, and only then do
// the tests read the options; otherwise it holds the exit code.
struct Parsed {
    std::optional<int> stop;
    mb::CommandLine options;
    std::string out;
    std::string err;
};

// Taken by value, since the program's name has to be put in front as argv[0].
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "musicbox");
    std::vector<const char*> argv;
    // The pointers are gathered only after the insertion, which may move the strings and leave
    // earlier pointers dangling. They are good until this function returns.
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.stop = mb::parseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, EveryOptionReadsIntoItsField) {
    // Gives one value joined with "=" and the others as separate arguments, so both ways of
    // writing an option are covered.
    const Parsed p = parse({"--headless",
                            "--script",
                            "s.txt",
                            "--data-dir",
                            "d",
                            "--assets",
                            "a",
                            "--config",
                            "c.json",
                            "--seed",
                            "010",
                            "--now",
                            "2026-12-22T09:00:00",
                            "--fps=30",
                            "--scene",
                            "Piano",
                            "--ads",
                            "flaky",
                            "--ad-autoclose",
                            "2.5",
                            "--offline",
                            "--dev-keys",
                            "--soundfont",
                            "f.sf2",
                            "--recordings",
                            "r"});
    ASSERT_FALSE(p.stop) << p.err;
    const mb::CommandLine& o = p.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.assetsDir, "a");
    EXPECT_EQ(o.configFile, "c.json");
    // Taken as octal, 010 would come out as 8.
    EXPECT_EQ(o.seed, 10u) << "decimal, whatever the leading zeros";
    // ASSERT, not EXPECT, because the next line dereferences the value.
    ASSERT_TRUE(o.now);
    EXPECT_EQ(*o.now, *mb::DateTime::parseIso("2026-12-22T09:00:00"));
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.scene, "Piano");
    EXPECT_EQ(o.ads, "flaky");
    EXPECT_EQ(o.adAutoClose, 2.5);
    EXPECT_TRUE(o.offline);
    EXPECT_TRUE(o.devKeys);
    EXPECT_EQ(o.soundfont, "f.sf2");
    EXPECT_EQ(o.recordings, "r");
}

TEST(CommandLine, DefaultsAndRepeatedOptions) {
    const Parsed p = parse({"--headless", "--seed", "3", "--seed", "4"});
    ASSERT_FALSE(p.stop) << p.err;
    EXPECT_EQ(p.options.seed, 4u) << "the last one counts";
    EXPECT_EQ(p.options.fps, 60);
    // This default goes with --headless; a window without --ads gets "nofill".
    EXPECT_EQ(p.options.ads, "fill");
    EXPECT_FALSE(p.options.now);
    EXPECT_EQ(p.options.soundfont, "") << "FluidSynth's default, else the first Debian has";
    EXPECT_EQ(p.options.recordings, mb::systemdata::kRecordingsRoot);
    EXPECT_FALSE(p.options.dataDir.empty());
    // The test binary sits beside musicbox in the build folder, so it finds the source tree's.
    EXPECT_EQ(p.options.assetsDir, std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets");
    EXPECT_EQ(p.options.configFile,
              std::filesystem::path(MUSICBOX_SOURCE_DIR) / "config" / "musicbox.json");
}

// The window is the app as installed: no ads to give unless --ads asks for them.
TEST(CommandLine, TheWindowRunsOnANetworkWithoutAdsUnlessAModeIsGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string ads;
    };
    // With no arguments at all the app runs in a window, so the empty list expects "nofill". A
    // mode given with --ads wins in either case, even where it is the other one's default.
    const Case cases[] = {
        {{"--headless"}, "fill"},
        {{}, "nofill"},
        {{"--windowed", "--fast"}, "nofill"},
        {{"--ads", "fill"}, "fill"},
        {{"--windowed", "--ads", "flaky"}, "flaky"},
        {{"--headless", "--ads", "nofill"}, "nofill"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        ASSERT_FALSE(p.stop) << p.err;
        EXPECT_EQ(p.options.ads, c.ads) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, BadOptionsStopWithOneMessageAndExitCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Values that read as NaN or infinity get the "finite number" message, and 1e999 joins them
    // because it overflows a double. Other bad values get the option's own range message. A seed
    // is a whole number, so "inf" gets the seed's message instead. Its limits are tried from both
    // sides: -1 must not wrap round to a huge seed, and 18446744073709551616 is 2^64, one more
    // than 64 bits hold. The date has the right shape but names a day that February lacks.
    const Case cases[] = {
        {{"--headless", "--windowed"},
         "--windowed, --fast and --screenshot-at are for the window, not --headless"},
        {{"--headless", "--screenshot-at", "1", "a.png"},
         "--windowed, --fast and --screenshot-at are for the window, not --headless"},
        {{"--screenshot-at", "soon", "a.png"},
         "--screenshot-at: \"soon\" is not a number of seconds from 0 to 86400"},
        {{"--screenshot-at", "1"},
         "--screenshot-at: expected S FILE.png, the seconds and the file"},
        {{"--headless", "--fps", "nan"}, "--fps: \"nan\" is not a finite number"},
        {{"--headless", "--fps", "inf"}, "--fps: \"inf\" is not a finite number"},
        {{"--headless", "--fps", "0.5"}, "--fps: \"0.5\" is not a frame rate from 1 to 1000"},
        {{"--headless", "--fps", "0x10"}, "--fps: \"0x10\" is not a frame rate from 1 to 1000"},
        {{"--headless", "--ad-autoclose", "nan"}, "--ad-autoclose: \"nan\" is not a finite number"},
        {{"--headless", "--ad-autoclose", "-inf"},
         "--ad-autoclose: \"-inf\" is not a finite number"},
        {{"--headless", "--ad-autoclose", "1e999"},
         "--ad-autoclose: \"1e999\" is not a finite number"},
        {{"--headless", "--ad-autoclose", "-1"},
         "--ad-autoclose: \"-1\" is not a number of seconds from 0 to 86400"},
        {{"--headless", "--seed", "-1"},
         "--seed: \"-1\" is not a whole number from 0 to 18446744073709551615"},
        {{"--headless", "--seed", "inf"},
         "--seed: \"inf\" is not a whole number from 0 to 18446744073709551615"},
        {{"--headless", "--seed", "18446744073709551616"},
         "--seed: \"18446744073709551616\" is not a whole number from 0 to 18446744073709551615"},
        {{"--headless", "--now", "2026-02-30T09:00:00"},
         "--now: \"2026-02-30T09:00:00\" is not a date and time YYYY-MM-DDTHH:MM:SS"},
        {{"--headless", "--ads", "always"},
         "--ads: \"always\" is not one of fill, nofill, never-ready, flaky"},
        {{"--headless", "--script"}, "--script: 1 required FILE missing"},
        {{"--headless", "--loud"}, "The following argument was not expected: --loud"},
        {{"--headless", "tour.txt"}, "The following argument was not expected: tour.txt"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        SCOPED_TRACE(p.err);
        // An empty optional is unequal to 2, so a bad line that parsed without complaint fails
        // here too.
        EXPECT_EQ(p.stop, 2);
        // Comparing the whole text also shows that nothing else was printed, such as a second
        // message for the same mistake.
        EXPECT_EQ(p.err, "musicbox: " + c.message + "\n(see musicbox --help)\n");
        EXPECT_EQ(p.out, "");
    }
}

TEST(CommandLine, TheWindowsOptionsAndItsSeedFromTheSystemsEntropy) {
    // Each --screenshot-at takes two values, a time and a file. Repeats add up, whereas for --seed
    // the last one replaces the others.
    const Parsed p = parse({"--windowed", "--fast", "--show-fps", "--screenshot-at", "1.5", "a.png",
                            "--screenshot-at", "4", "b.png"});
    ASSERT_FALSE(p.stop) << p.err;
    EXPECT_TRUE(p.options.windowed);
    EXPECT_TRUE(p.options.fast);
    EXPECT_TRUE(p.options.showFps);
    const std::vector<std::pair<double, std::string>> shots = {{1.5, "a.png"}, {4, "b.png"}};
    // The shots are expected in the order they were given.
    EXPECT_EQ(p.options.screenshots, shots);

    // Two launches in a window draw different seeds (a chance of one in 2^64 to fail); a given
    // seed is kept, and a headless run stays at 0.
    EXPECT_NE(parse({}).options.seed, parse({}).options.seed);
    // No --headless here, so this shows that a given seed replaces the random one a window would
    // draw.
    EXPECT_EQ(parse({"--seed", "7"}).options.seed, 7u);
    EXPECT_EQ(parse({"--headless"}).options.seed, 0u);
}

TEST(CommandLine, HelpListsTheOptionsAndEveryScriptCommand) {
    // Asking for help is no error: the code is 0 and the text goes to the standard output, leaving
    // the error stream empty.
    const Parsed p = parse({"--help"});
    EXPECT_EQ(p.stop, 0);
    EXPECT_EQ(p.err, "");
    for (const char* option : {"--headless", "--script FILE", "--data-dir DIR", "--assets DIR",
                               "--config FILE", "--seed N", "--now YYYY-MM-DDTHH:MM:SS", "--fps N",
                               "--ads MODE", "--ad-autoclose S", "--offline", "--dev-keys",
                               "--windowed", "--screenshot-at S FILE.png", "--fast", "--show-fps"})
        EXPECT_NE(p.out.find(option), std::string::npos) << option;
    // The commands come from the same list the script runner's commands are described in, so one
    // added there without appearing in the help fails here.
    for (const mb::RunnerCommand& c : mb::allScriptCommands()) {
        // The line break and two spaces in front tie the match to the start of a help line, and
        // the space behind stops it from matching the beginning of a longer word. A command merely
        // mentioned in another's description is therefore not enough.
        const auto at = p.out.find("\n  " + c.usage + " ");
        ASSERT_NE(at, std::string::npos) << c.usage;
        // The search starts at the usage just found, so the description has to follow it, and in
        // one unbroken piece.
        EXPECT_NE(p.out.find(c.description, at), std::string::npos) << c.usage;
    }
}

// The version is the project's VERSION file, the one the package and its metadata carry too.
TEST(CommandLine, VersionPrintsTheProjectsVersionAndStops) {
    const std::vector<std::string> lines =
        linesOf(readText(std::filesystem::path(MUSICBOX_SOURCE_DIR) / "VERSION"));
    // front() on an empty vector is undefined, so an empty VERSION file has to stop the test here.
    ASSERT_FALSE(lines.empty());
    // Given together with --headless to show that the version still ends the launch instead of
    // letting a run start.
    const Parsed p = parse({"--headless", "--version"});
    EXPECT_EQ(p.stop, 0);
    EXPECT_EQ(p.out, "musicbox " + lines.front() + "\n");
    EXPECT_EQ(p.err, "");
    EXPECT_NE(parse({"--help"}).out.find("--version"), std::string::npos);
}

TEST(CommandLine, AnInstalledBinaryFindsItsFilesBesideItsPrefix) {
    // The paths are worked out from the binary's folder: from /opt/musicbox/bin, one step up and
    // then into share/musicbox.
    const mb::ResourceDirs installed = mb::resourceDirsFor("/opt/musicbox/bin");
    EXPECT_EQ(installed.assets, "/opt/musicbox/share/musicbox/assets");
    EXPECT_EQ(installed.config, "/opt/musicbox/share/musicbox/config/musicbox.json");
    // The same function, given the build folder, has to answer with the source tree instead, so a
    // fresh build runs without being installed.
    const mb::ResourceDirs built =
        mb::resourceDirsFor(std::filesystem::path(MUSICBOX_EXE).parent_path());
    EXPECT_EQ(built.assets, std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets");
}

TEST(CommandLine, AScriptThatCannotBeReadIsAnErrorNamingIt) {
    TempFolder folder;
    struct Case {
        std::string script;
        std::string message;
    };
    // Each message starts with the closing quote of the path, since the expected text is put
    // together as the opening words, the script's path and then this ending.
    const Case cases[] = {
        {folder.path().string(), "\": it is a folder"},
        {(folder.path() / "missing.txt").string(), "\": No such file or directory"},
    };
    for (const Case& c : cases) {
        // The data folder is named but not created by the test, so finding it afterwards would
        // mean that the program had begun its work before it looked at the script.
        const ProgramRun run =
            runMusicBoxWith(folder, "--headless --data-dir '" + (folder.path() / "data").string() +
                                        "' --script '" + c.script + "'");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "musicbox: cannot read the script \"" + c.script + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "data")) << "nothing started";
    }
}

TEST(CommandLine, TheExecutableRefusesANonFiniteFrameRate) {
    TempFolder folder;
    // The parser's refusal of "nan" is tested above; this shows that the program passes its code
    // and its text on unchanged.
    const ProgramRun run = runMusicBox(folder, "wait 1\n", "--fps nan");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "musicbox: --fps: \"nan\" is not a finite number\n(see musicbox --help)\n");
}

}  // namespace
