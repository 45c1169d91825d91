/*
 * Checks how the build configuration is put together from the repository's file, an optional file
 * of the user's and environment variables, and what is said when one of them is wrong. Tests with
 * the fixture write a JSON document to a temporary folder and load it with an environment taken
 * from a map, so the variables of the machine play no part. A result holds either a configuration
 * or one error that begins with its source, a file path or a variable's name. Apart from that it
 * can carry a notice, about a user's file that was passed over without stopping the start.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "RunProgram.h"
#include "TempFolder.h"
#include "host/base/JsonData.h"
#include "host/ports/UrlOpener.h"
#include "launch/BuildConfigLoader.h"

namespace {

using nlohmann::json;

// It mixes capitals, small letters, digits, '-' and '_', so each kind of character a key may have
// is accepted in the tests that use it.
const std::string kKey =  // 86 characters
    "Zq3-Wd8_kLm0PxT5vBn2Rc7YhJ4sGa9Ue1Oi6KfNt3MpQw8Ez_Xr5Cy2Vb7Dl0Hj4Sg9Ak6Fo1Iu3Le8Tn5Rm2";

// A document in which every field passes. Tests take a fresh copy and spoil or remove one field,
// so that the one error they get can only come from that change.
json validDocument() {
    return {{"sdkKey", kKey},
            {"bannerAdUnitId", "0123456789abcdef"},
            {"interstitialAdUnitId", "FEDCBA9876543210"},
            {"storeBaseAddress", "https://play.google.com"},
            {"packageId", "com.musicbox.toddlers"}};
}

// Gives a test its folder, the path of the file written last and the variables it wants set. gtest
// builds a new fixture for each test, so nothing carries over between tests, but a loop within one
// test has to reset `env` itself.
class BuildConfigLoaderTest : public testing::Test {
protected:
    mb::BuildConfigResult load(const json& document) { return loadText(document.dump(2)); }

    // The path is kept in `file` because messages about the file begin with it, and the tests need
    // it to build the expected text.
    mb::BuildConfigResult loadText(const std::string& text) {
        file = folder.write("musicbox.json", text);
        return mb::loadBuildConfig(file, getenv());
    }

    // Inside the fixture this name hides the C library's getenv. The function it returns gives
    // null for a variable missing from the map, as the C one does, and otherwise a pointer into
    // the string held by `env`; that pointer lasts only until the entry changes, and the function
    // only as long as the fixture.
    mb::GetEnv getenv() {
        return [this](const char* name) -> const char* {
            const auto found = env.find(name);
            return found == env.end() ? nullptr : found->second.c_str();
        };
    }

    TempFolder folder;
    std::filesystem::path file;
    std::map<std::string, std::string> env;
};

// Loads the real file with an empty GetEnv, which the loader has to take as no variables at all;
// the environment of whoever runs the tests cannot change the outcome.
TEST(BuildConfigLoader, TheShippedConfigIsValid) {
    const auto result =
        mb::loadBuildConfig(MUSICBOX_SOURCE_DIR "/config/musicbox.json", mb::GetEnv{});
    ASSERT_TRUE(result.config) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.config->sdkKey.size(), 86u);
    EXPECT_NE(result.config->bannerAdUnitId, result.config->interstitialAdUnitId);
    EXPECT_EQ(result.config->storeBaseAddress, "https://play.google.com");
    EXPECT_EQ(result.config->packageId, "com.musicbox.toddlers");
    // The redacted text must not contain the whole key.
    EXPECT_EQ(result.config->redacted().find(result.config->sdkKey), std::string::npos);
}

TEST(BuildConfigLoader, TheShippedConfigHoldsOnlySampleValuesMarkedAsSuch) {
    const std::string file = MUSICBOX_SOURCE_DIR "/config/musicbox.json";
    const auto result = mb::loadBuildConfig(file, mb::GetEnv{});
    ASSERT_TRUE(result.config) << result.error;
    EXPECT_TRUE(result.sampleKey);
    EXPECT_EQ(result.keySource, file);
    // Finding the text at position 0 means the key starts with it.
    EXPECT_EQ(result.config->sdkKey.rfind("SAMPLE-", 0), 0u);
}

// The repository's file of samples, the user's own file outside it, then the environment: each
// replaces what the one before set, and the result tells where the key came from.
TEST_F(BuildConfigLoaderTest, TheUsersOwnFileAndTheEnvironmentReplaceTheSampleKey) {
    // Repeating one letter 86 times satisfies the rules on length and characters, while the two
    // keys stay easy to tell from each other and from the sample. Both strings must outlive the
    // table below, which keeps a pointer into one of them.
    const std::string localKey(86, 'L'), variableKey(86, 'V');
    json sample = validDocument();
    // This field marks the file's values as samples. The mark counts for the key alone: it still
    // holds when the user's file sets only an ad unit, and no longer when the key comes from
    // elsewhere.
    sample["sample"] = "sample values";
    struct Case {
        const char* what;
        std::optional<json> local;  // nothing: no file of the user's
        const char* variable;       // MUSICBOX_AD_SDK_KEY, or nullptr
        std::string key;
        std::string source;  // "local", "file" or the variable
        bool sampleKey;
    };
    const Case cases[] = {
        {"samples alone", std::nullopt, nullptr, kKey, "file", true},
        {"the user's key", json{{"sdkKey", localKey}}, nullptr, localKey, "local", false},
        {"the user's ad unit only", json{{"bannerAdUnitId", "00000000000000aa"}}, nullptr, kKey,
         "file", true},
        {"the variable over the user's file", json{{"sdkKey", localKey}}, variableKey.c_str(),
         variableKey, "MUSICBOX_AD_SDK_KEY", false},
        {"the variable over the samples", std::nullopt, variableKey.c_str(), variableKey,
         "MUSICBOX_AD_SDK_KEY", false},
    };
    const auto localFile = folder.path() / "home" / "musicbox" / "config.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the user's file of the case before; otherwise the cases without one would
        // still find it and take its key.
        std::filesystem::remove_all(folder.path() / "home");
        if (c.local) {
            std::filesystem::create_directories(localFile.parent_path());
            std::ofstream(localFile) << c.local->dump();
        }
        env.clear();
        if (c.variable) env["MUSICBOX_AD_SDK_KEY"] = c.variable;
        file = folder.write("musicbox.json", sample.dump());
        const auto result = mb::loadBuildConfig(file, getenv(), localFile);
        ASSERT_TRUE(result.config) << result.error;
        EXPECT_EQ(result.config->sdkKey, c.key);
        // The table cannot hold the real paths, which are known only once the temporary folder
        // exists, so its words "file" and "local" are turned into paths here. A variable's name is
        // used as it is.
        const std::string source = c.source == std::string("file")    ? file.string()
                                   : c.source == std::string("local") ? localFile.string()
                                                                      : c.source;
        EXPECT_EQ(result.keySource, source);
        EXPECT_EQ(result.sampleKey, c.sampleKey);
        // The sources are merged field by field: a user's file that sets only the key leaves the
        // ad unit of the repository's file in force, and the other way round.
        EXPECT_EQ(result.config->bannerAdUnitId, c.local && c.local->contains("bannerAdUnitId")
                                                     ? "00000000000000aa"
                                                     : "0123456789abcdef");
    }
}

TEST_F(BuildConfigLoaderTest, TheUsersOwnFileIsFoundInTheConfigurationFolder) {
    // XDG_CONFIG_HOME wins over HOME when both are set. With HOME alone the folder is .config
    // below it, and with neither the path is empty.
    env = {{"XDG_CONFIG_HOME", "/x/config"}, {"HOME", "/home/u"}};
    EXPECT_EQ(mb::localConfigFile(getenv()), "/x/config/musicbox/config.json");
    env = {{"HOME", "/home/u"}};
    EXPECT_EQ(mb::localConfigFile(getenv()), "/home/u/.config/musicbox/config.json");
    env.clear();
    EXPECT_EQ(mb::localConfigFile(getenv()), "");
}

TEST_F(BuildConfigLoaderTest, ABrokenFileOfTheUsersStopsTheStartNamingIt) {
    const auto localFile = folder.path() / "local.json";
    struct Case {
        std::string text;
        std::string problem;
    };
    // The first text breaks off after its 11 characters, so the parser reports the end of the
    // input at column 12.
    const Case cases[] = {
        {"{\"sdkKey\": ", "not valid JSON (line 1, column 12)"},
        {"{\"colour\": \"red\"}", "colour: not a known field"},
        {"{\"sdkKey\": \"short\"}",
         "sdkKey: must be 86 characters of letters, digits, '-' or '_' (got 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        std::filesystem::remove_all(localFile);
        std::ofstream(localFile) << c.text;
        // The repository's file is valid in each case. The user's file alone causes the failure,
        // even though the values before it would have been enough to start with.
        file = folder.write("musicbox.json", validDocument().dump());
        const auto result = mb::loadBuildConfig(file, getenv(), localFile);
        EXPECT_FALSE(result.config);
        EXPECT_EQ(result.error, localFile.string() + ": " + c.problem);
    }
}

// The user's own file is optional: one that cannot be reached or read is the same as none, and
// the start goes on with the values before it. Only something that is there is worth a word.
TEST_F(BuildConfigLoaderTest, AUsersFileThatCannotBeReachedIsLeftOutSayingSoWhenItIsThere) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Makes what stands in the way under `base`; returns the user's file's path.
        std::function<fs::path(const fs::path& base)> make;
        std::string problem;            // "": nothing to say
        bool needsPermissions = false;  // root reads and enters everything
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path& base) { return base / "musicbox" / "config.json"; },
         ""},
        {"a file where a folder should be",
         [](const fs::path& base) {
             // A plain file named config stands where the path needs a folder, so nothing can
             // exist below it. This counts as no file at all and gives no notice.
             std::ofstream(base / "config") << "{}";
             return base / "config" / "musicbox" / "config.json";
         },
         ""},
        {"a folder in the file's place",
         [](const fs::path& base) {
             fs::create_directories(base / "config.json");
             return base / "config.json";
         },
         "not a regular file"},
        {"a link to nothing",
         [](const fs::path& base) {
             // The link itself exists although its target does not, so unlike a missing file it is
             // worth a notice.
             fs::create_symlink(base / "gone.json", base / "config.json");
             return base / "config.json";
         },
         "a link to nothing"},
        {"links in a loop on the way",
         [](const fs::path& base) {
             // A link to itself can never be resolved. The system gives up with an error, whose
             // text appears in the notice.
             fs::create_symlink(base / "loop", base / "loop");
             return base / "loop" / "musicbox" / "config.json";
         },
         "cannot be reached (Too many levels of symbolic links)"},
        {"a folder that cannot be entered",
         [](const fs::path& base) {
             fs::create_directories(base / "locked" / "musicbox");
             std::ofstream(base / "locked" / "musicbox" / "config.json") << "{}";
             // Without search permission on the folder, the file inside cannot even be looked up,
             // which is a different message from a file that is found but cannot be opened.
             fs::permissions(base / "locked", fs::perms::none);
             return base / "locked" / "musicbox" / "config.json";
         },
         "cannot be reached (Permission denied)", true},
        {"a file that cannot be read",
         [](const fs::path& base) {
             std::ofstream(base / "config.json") << "{}";
             fs::permissions(base / "config.json", fs::perms::none);
             return base / "config.json";
         },
         "cannot be read", true},
    };
    file = folder.write("musicbox.json", validDocument().dump());
    // Counts only the cases that run, so each gets a folder of its own. The first case needs no
    // permissions and so is never skipped, which makes user0 the folder it leaves empty; the end
    // of this test relies on that.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permission bits do not hold root back, so the failures these cases expect would not
        // occur.
        if (c.needsPermissions && geteuid() == 0) continue;
        const fs::path base = folder.path() / ("user" + std::to_string(made++));
        fs::create_directory(base);
        const fs::path localFile = c.make(base);
        const auto result = mb::loadBuildConfig(file, getenv(), localFile);
        // Gives the permissions back so that the contents can be deleted again. It comes before
        // the assertion, which would leave the test at once on a failure. The unreadable file
        // needs no such step, since deleting it depends on its folder.
        if (fs::exists(base / "locked")) fs::permissions(base / "locked", fs::perms::owner_all);
        ASSERT_TRUE(result.config) << result.error;
        EXPECT_EQ(result.config->sdkKey, kKey);
        EXPECT_EQ(result.keySource, file.string());
        EXPECT_EQ(result.notice, c.problem.empty() ? ""
                                                   : localFile.string() + ": " + c.problem +
                                                         "; going on without it");
    }

    // The word comes with a configuration that fails for want of what the file would have set.
    json document = validDocument();
    // With the key gone from the repository's file and no variable set, only the user's file could
    // have supplied it.
    document.erase("sdkKey");
    file = folder.write("musicbox.json", document.dump());
    const fs::path localFile = folder.path() / "user0" / "config.json";
    // Creates a folder under the name of the user's file, the same obstacle as in the table above.
    fs::create_directories(localFile);
    const auto result = mb::loadBuildConfig(file, getenv(), localFile);
    EXPECT_FALSE(result.config);
    EXPECT_EQ(result.error,
              file.string() + ": sdkKey: missing (set it here or in MUSICBOX_AD_SDK_KEY)");
    EXPECT_EQ(result.notice, localFile.string() + ": not a regular file; going on without it");
}

// An unreadable ~/.config leaves the app starting on the repository's values, saying why once.
TEST(BuildConfigLoader, AUsersFileThatCannotBeReadLetsTheAppStartWithOneWord) {
    TempFolder folder;
    const auto local = folder.path() / "config-home" / "musicbox" / "config.json";
    // Creates config.json itself as a folder. The path has to be the one at which the started
    // program looks for the user's file, or the expected message would not appear.
    std::filesystem::create_directories(local);
    const ProgramRun run = runMusicBox(folder, "wait 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole error output is compared, so a repeated notice or any other message would fail as
    // well.
    EXPECT_EQ(run.err,
              "musicbox: " + local.string() + ": not a regular file; going on without it\n");
}

TEST_F(BuildConfigLoaderTest, EachVariableReplacesItsField) {
    const std::string otherKey(86, 'k');
    struct Case {
        const char* variable;
        std::string value;
        // A pointer to the member lets the table say which field a variable must reach, and one
        // check below serves all five.
        std::string mb::BuildConfig::*member;
    };
    const Case cases[] = {
        {"MUSICBOX_AD_SDK_KEY", otherKey, &mb::BuildConfig::sdkKey},
        {"MUSICBOX_BANNER_AD_UNIT", "aaaaaaaaaaaaaaaa", &mb::BuildConfig::bannerAdUnitId},
        {"MUSICBOX_INTERSTITIAL_AD_UNIT", "bbbbbbbbbbbbbbbb",
         &mb::BuildConfig::interstitialAdUnitId},
        {"MUSICBOX_STORE_BASE_ADDRESS", "https://store.test", &mb::BuildConfig::storeBaseAddress},
        {"MUSICBOX_PACKAGE_ID", "org.example.app", &mb::BuildConfig::packageId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        // Assigning the whole map drops the variable of the case before, so just one is set at a
        // time.
        env = {{c.variable, c.value}};
        const auto result = load(validDocument());
        ASSERT_TRUE(result.config) << result.error;
        EXPECT_EQ((*result.config).*c.member, c.value);
        // A variable must not touch other fields: the package id keeps the file's value in every
        // case except the one that sets its own variable.
        EXPECT_EQ(result.config->packageId == "com.musicbox.toddlers",
                  std::string(c.variable) != "MUSICBOX_PACKAGE_ID");
    }
}

TEST_F(BuildConfigLoaderTest, AVariableMayStandInForAFieldLeftOutAndAnEmptyOneIsIgnored) {
    json document = validDocument();
    document.erase("sdkKey");
    // The key is missing from the file and comes from the variable. The empty package id counts as
    // not set; taken literally, it would replace a good value with one that breaks the rules.
    env = {{"MUSICBOX_AD_SDK_KEY", kKey}, {"MUSICBOX_PACKAGE_ID", ""}};
    const auto result = load(document);
    ASSERT_TRUE(result.config) << result.error;
    EXPECT_EQ(result.config->sdkKey, kKey);
    EXPECT_EQ(result.config->packageId, "com.musicbox.toddlers");
}

TEST_F(BuildConfigLoaderTest, StoreAddressAcceptsATrailingSlashAndDropsIt) {
    json document = validDocument();
    // The slash is dropped so that a path beginning with "/store" can be appended without doubling
    // it.
    document["storeBaseAddress"] = "https://play.google.com/";
    const auto result = load(document);
    ASSERT_TRUE(result.config) << result.error;
    EXPECT_EQ(result.config->storeBaseAddress, "https://play.google.com");
}

// The URL openers open only https pages of the store address (isStorePage). An address the
// configuration takes, from the file or from the variable, must be one whose pages they open;
// any other is refused at the start, naming where it came from, instead of a rating that opens
// nothing.
TEST_F(BuildConfigLoaderTest, AStoreAddressIsTakenOnlyWhenTheUrlOpenersOpenItsPages) {
    struct Case {
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"https://play.google.com", true},
        {"https://store.test/", true},
        {"http://play.google.com", false},
        {"http://store.test/", false},
    };
    for (const Case& c : cases) {
        for (const bool fromVariable : {false, true}) {
            SCOPED_TRACE(std::string(c.address) + (fromVariable ? " from the variable" : ""));
            json document = validDocument();
            // Variables win over the file, so one left from the round before would hide the
            // address this round puts into the document. In the rounds with a variable the
            // document keeps its valid address, and the variable alone decides.
            env.clear();
            if (fromVariable) {
                env["MUSICBOX_STORE_BASE_ADDRESS"] = c.address;
            } else {
                document["storeBaseAddress"] = c.address;
            }
            const auto result = load(document);
            if (!c.taken) {
                EXPECT_FALSE(result.config);
                EXPECT_EQ(result.error,
                          (fromVariable ? "MUSICBOX_STORE_BASE_ADDRESS" : file.string()) +
                              ": storeBaseAddress: must be an https:// address of a host alone, "
                              "such as https://play.google.com");
                // There is no configuration to look into after a refusal, so the checks below are
                // for accepted addresses only.
                continue;
            }
            ASSERT_TRUE(result.config) << result.error;
            const std::string& base = result.config->storeBaseAddress;
            EXPECT_TRUE(
                mb::isStorePage(base + "/store/apps/details?id=com.musicbox.toddlers", base));
        }
    }
}

TEST_F(BuildConfigLoaderTest, AnInvalidFieldGivesOneMessageNamingTheFileAndTheField) {
    const std::string keyProblem = "must be 86 characters of letters, digits, '-' or '_' ";
    const std::string unitProblem = "must be 16 hexadecimal digits";
    const std::string storeProblem =
        "must be an https:// address of a host alone, such as https://play.google.com";
    const std::string packageProblem =
        "must be a dotted identifier such as com.example.app (each part letters, digits or '_', "
        "not starting with a digit)";
    struct Case {
        const char* field;
        std::string value;
        std::string problem;
    };
    // The cases separate rules that could mask each other. Swapping the key's first character for
    // '+' keeps the length at 86, so the message is about the character. "0x23456789abcdef" is 16
    // characters long and fails on the x alone. The valid interstitial id is refused because it
    // equals the document's banner id.
    const Case cases[] = {
        {"sdkKey", "short-key-12", keyProblem + "(got 12)"},
        {"sdkKey", kKey + "x", keyProblem + "(got 87)"},
        {"sdkKey", "+" + kKey.substr(1), keyProblem + "(got a character outside that set)"},
        {"bannerAdUnitId", "0123456789abcde", unitProblem},
        {"bannerAdUnitId", "0123456789abcdeg", unitProblem},
        {"interstitialAdUnitId", "0x23456789abcdef", unitProblem},
        {"interstitialAdUnitId", "0123456789abcdef", "must differ from bannerAdUnitId"},
        {"storeBaseAddress", "play.google.com", storeProblem},
        {"storeBaseAddress", "http://play.google.com", storeProblem},
        {"storeBaseAddress", "ftp://play.google.com", storeProblem},
        {"storeBaseAddress", "https://", storeProblem},
        {"storeBaseAddress", "https://play.google.com/store", storeProblem},
        {"storeBaseAddress", "https://play.google.com?id=1", storeProblem},
        {"storeBaseAddress", "https://play.google.com:443", storeProblem},
        {"storeBaseAddress", "https://me@play.google.com", storeProblem},
        {"storeBaseAddress", "https://play..google.com", storeProblem},
        {"storeBaseAddress", "https://-play.google.com", storeProblem},
        {"packageId", "musicbox", packageProblem},
        {"packageId", "com.1musicbox", packageProblem},
        {"packageId", "com..musicbox", packageProblem},
        {"packageId", "com.musicbox.", packageProblem},
        {"packageId", "com.music-box", packageProblem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        json document = validDocument();
        document[c.field] = c.value;
        const auto result = load(document);
        EXPECT_FALSE(result.config);
        EXPECT_EQ(result.error, file.string() + ": " + c.field + ": " + c.problem);
    }
}

TEST_F(BuildConfigLoaderTest, AnInvalidVariableIsNamedInsteadOfTheFile) {
    // The file's own key is valid, yet the load fails: a bad variable is reported and not passed
    // over in favour of the file. The message gives the variable first and then the field it was
    // meant for.
    env = {{"MUSICBOX_AD_SDK_KEY", "12345"}};
    EXPECT_EQ(load(validDocument()).error,
              "MUSICBOX_AD_SDK_KEY: sdkKey: must be 86 characters of letters, digits, '-' or '_' "
              "(got 5)");
    // Replacing the map also removes the bad key, which would otherwise still be there to be
    // reported.
    env = {{"MUSICBOX_STORE_BASE_ADDRESS", "https://play.google.com/x"}};
    EXPECT_EQ(
        load(validDocument()).error.rfind("MUSICBOX_STORE_BASE_ADDRESS: storeBaseAddress: ", 0),
        0u);
}

TEST_F(BuildConfigLoaderTest, BrokenFilesGiveOneMessageEach) {
    json missingField = validDocument();
    missingField.erase("packageId");
    json unknownField = validDocument();
    unknownField["colour"] = "red";
    json wrongType = validDocument();
    wrongType["bannerAdUnitId"] = 1234;
    // Lists nested `levels` deep, the limit of every JSON reader of the app counting the file's
    // own object or list as one.
    const auto nested = [](int levels) {
        // Opens and closes the given number of lists: 3 gives "[[[]]]".
        return std::string(std::size_t(levels), '[') + std::string(std::size_t(levels), ']');
    };
    const std::string limit = std::to_string(mb::kMaxJsonDepth);
    struct Case {
        std::string text;
        std::string problem;
    };
    // The first two cases sit on either side of the depth limit. One list too many is refused at
    // the bracket that exceeds it, so the column is the limit plus 1. An object around one list
    // fewer than the limit just fits, and fails later for its unknown field. "nope" starts like
    // null, so the error falls on its second letter: the n is at column 13, the o at 14.
    const Case cases[] = {
        {nested(mb::kMaxJsonDepth + 1), "nested deeper than " + limit +
                                            " levels at line 1, column " +
                                            std::to_string(mb::kMaxJsonDepth + 1)},
        {"{\"colour\": " + nested(mb::kMaxJsonDepth - 1) + "}", "colour: not a known field"},
        {"", "not valid JSON (line 1, column 1)"},
        {"{\n  \"sdkKey\": nope\n}", "not valid JSON (line 2, column 14)"},
        {"[1, 2]", "must hold a JSON object"},
        {"{\"sdkKey\": 1e999}", "not valid JSON (a value out of range)"},
        {wrongType.dump(), "bannerAdUnitId: must be a string"},
        {unknownField.dump(), "colour: not a known field"},
        {missingField.dump(), "packageId: missing (set it here or in MUSICBOX_PACKAGE_ID)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        const auto result = loadText(c.text);
        EXPECT_FALSE(result.config);
        EXPECT_EQ(result.error, file.string() + ": " + c.problem);
    }

    // For the repository's file, being absent or being a folder is an error that stops the start,
    // whereas the same in the user's file lets it go on.
    const std::filesystem::path absent = folder.path() / "absent.json";
    EXPECT_EQ(mb::loadBuildConfig(absent, getenv()).error, absent.string() + ": no such file");
    EXPECT_EQ(mb::loadBuildConfig(folder.path(), getenv()).error,
              folder.path().string() + ": not a regular file");
}

TEST_F(BuildConfigLoaderTest, TheKeyNeverAppearsInAnError) {
    // A fragment long enough to give the key away, short enough to catch a cut-off copy.
    const std::string fragment = kKey.substr(10, 12);
    std::vector<std::string> errors;
    // Sets one field of a valid document and keeps the resulting error. The field may also be a
    // name the loader does not know.
    auto withField = [&](const char* field, const json& value) {
        json document = validDocument();
        document[field] = value;
        errors.push_back(load(document).error);
    };
    withField("sdkKey", kKey + "!");
    // Cut to 40 characters the key is refused for its length, but it still contains the fragment,
    // which covers positions 10 to 21.
    withField("sdkKey", kKey.substr(0, 40));
    withField("bannerAdUnitId", kKey);  // the key put into the wrong field
    withField("storeBaseAddress", "https://" + kKey);
    withField("packageId", kKey);
    withField(kKey.c_str(), "x");                                // even as an unknown field name
    // The closing quote and brace are missing, so the parser stops with the key as the last thing
    // it read; a message quoting that text would give it away. In the next line the key stands
    // without quotes and is no JSON value at all.
    errors.push_back(loadText("{\"sdkKey\": \"" + kKey).error);  // cut off inside the key
    errors.push_back(loadText("{\"sdkKey\": " + kKey + "}").error);
    // The document is valid here, so the error comes from the variable's value.
    env = {{"MUSICBOX_AD_SDK_KEY", kKey + "?"}};
    errors.push_back(load(validDocument()).error);

    for (const std::string& error : errors) {
        // Each attempt has to have failed. A load that succeeded would leave an empty error, in
        // which the search for the fragment proves nothing.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find(fragment), std::string::npos) << error;
    }
}

}  // namespace
