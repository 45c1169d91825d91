/*
 * Checks how the advertising id is made, stored in a data folder and given out. Requests are
 * queued and answered by pump, so the tests ask, pump and then compare the answer with the file
 * and the log. A second service on the same folder stands for a later run, and another folder for
 * another install. Damaged files, a FIFO and a folder that cannot be created cover the ways
 * storage can fail, and one test runs the whole program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"
#include "host/base/Log.h"
#include "sdk/device/LocalAdvertisingId.h"

namespace {

struct Answer {
    std::string id;
    bool trackingEnabled = false;
    std::string error;
};

// Asks once and pumps once; the answer must come from the pump, not from the request.
Answer requestAndPump(mb::AdvertisingIdService& service) {
    std::vector<Answer> answers;
    // The callback writes to a local vector by reference, so the answer has to arrive before this
    // function returns.
    service.request([&](const std::string& id, bool tracking, const std::string& error) {
        answers.push_back({id, tracking, error});
    });
    EXPECT_TRUE(answers.empty()) << "answered inside request()";
    service.pump(0);
    EXPECT_EQ(answers.size(), 1u);
    return answers.empty() ? Answer{} : answers.front();
}

bool isVersion4(const std::string& id) {
    // The third group must start with 4 and the fourth with 8, 9, a or b, all in lowercase. The
    // match covers the whole string, so an id with its newline still attached does not pass.
    static const std::regex pattern(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(id, pattern);
}

TEST(LocalAdvertisingId, MakesOneIdPerFolderAndKeepsIt) {
    TempFolder a, b;
    mb::Log log;
    mb::LocalAdvertisingId first(a.path(), log);
    const Answer made = requestAndPump(first);
    EXPECT_TRUE(isVersion4(made.id)) << made.id;
    EXPECT_FALSE(made.trackingEnabled) << "limit ad tracking, always";
    EXPECT_EQ(made.error, "");
    EXPECT_EQ(readText(a.path() / "advertising_id"), made.id + "\n");
    // Counting the folder's entries shows that the id file is the sole thing left in it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(a.path()), {}), 1)
        << "written in place, no temporary file left";
    EXPECT_EQ(requestAndPump(first).id, made.id);

    // Another run on the same folder reads it back.
    mb::LocalAdvertisingId again(a.path(), log);
    EXPECT_EQ(requestAndPump(again).id, made.id);

    mb::LocalAdvertisingId elsewhere(b.path(), log);
    const std::string other = requestAndPump(elsewhere).id;
    EXPECT_TRUE(isVersion4(other)) << other;
    EXPECT_NE(other, made.id);
    // Making an id in a fresh folder is the normal case and is not logged, unlike replacing a
    // damaged file.
    EXPECT_TRUE(log.lines().empty());
}

TEST(LocalAdvertisingId, AnswersEveryWaitingRequestAtTheNextPumpOnly) {
    TempFolder folder;
    mb::Log log;
    mb::LocalAdvertisingId service(folder.path(), log);
    int answers = 0;
    const auto count = [&](const std::string&, bool, const std::string&) { ++answers; };
    service.request(count);
    service.request([&](const std::string&, bool, const std::string&) {
        ++answers;
        // Were this answered within the same pump, the count after it would be 3 instead of 2, and
        // a callback that asks again each time could keep the pump from ending.
        service.request(count);  // asked from a callback: waits for the next pump
    });
    EXPECT_EQ(answers, 0);
    service.pump(0.5);
    EXPECT_EQ(answers, 2);
    service.pump(1.0);
    EXPECT_EQ(answers, 3);
    service.pump(1.5);
    EXPECT_EQ(answers, 3);
}

TEST(LocalAdvertisingId, ReplacesAFileThatHoldsNoIdWithOneLogLine) {
    // The third group starts with 1, so this id is not version 4: keeping it shows that the
    // version of a stored id is not checked.
    const std::string stored = "7D444840-9DC0-11D1-B245-5FFDCE74FAD2";
    struct Case {
        std::string text;
        bool kept;
    };
    // In order: an empty file, plain words, a last group one digit short, one character too many,
    // a wrong separator and two ids. The line end of the last case is tolerated.
    const Case cases[] = {
        {"", false},
        {"not an id\n", false},
        {"7d444840-9dc0-11d1-b245-5ffdce74fad", false},
        {"7d444840-9dc0-11d1-b245-5ffdce74fad2x", false},
        {"7d444840x9dc0-11d1-b245-5ffdce74fad2", false},
        {stored + "\n" + stored, false},
        {stored + "\r\n", true},  // any UUID is kept, and given in lowercase
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempFolder folder;
        folder.write("advertising_id", c.text);
        // A new folder and log per case, so that the one line counted below belongs to this case.
        mb::Log log;
        mb::LocalAdvertisingId service(folder.path(), log);
        const Answer answer = requestAndPump(service);
        EXPECT_EQ(answer.error, "");
        if (c.kept) {
            EXPECT_EQ(answer.id, "7d444840-9dc0-11d1-b245-5ffdce74fad2");
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        EXPECT_TRUE(isVersion4(answer.id)) << answer.id;
        EXPECT_EQ(readText(folder.path() / "advertising_id"), answer.id + "\n");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("does not hold a valid id"), std::string::npos);
    }
}

TEST(LocalAdvertisingId, AFifoInPlaceOfTheFileIsReplacedWithoutWaiting) {
    TempFolder folder;
    // Opening a FIFO to read blocks until a writer comes, so a service that simply opened the path
    // would hang here. The readText below also needs a regular file in its place.
    ASSERT_EQ(mkfifo((folder.path() / "advertising_id").c_str(), 0644), 0);
    mb::Log log;
    mb::LocalAdvertisingId service(folder.path(), log);
    const Answer answer = requestAndPump(service);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(readText(folder.path() / "advertising_id"), answer.id + "\n");
    EXPECT_EQ(log.lines().size(), 1u);
}

// The id tells installs apart, so it never follows the run's seed.
TEST(LocalAdvertisingIdRunner, TwoFreshInstallsWithTheSameSeedGetDifferentIds) {
    TempFolder first, second;
    for (const TempFolder* folder : {&first, &second}) {
        const ProgramRun run = runMusicBox(*folder, "wait 2\n", "--seed 0");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const std::string a = readText(first.path() / "data/advertising_id");
    const std::string b = readText(second.path() / "data/advertising_id");
    // The file ends with a newline; the first 36 characters are the id, 32 digits and 4 hyphens.
    EXPECT_TRUE(isVersion4(a.substr(0, 36))) << a;
    EXPECT_TRUE(isVersion4(b.substr(0, 36))) << b;
    EXPECT_NE(a, b);
}

TEST(LocalAdvertisingId, AnUnwritableFolderStillGivesAnIdForThisRunWithTheError) {
    TempFolder folder;
    // A folder cannot be made below a plain file whoever runs the test, while permission bits
    // would not stop root.
    const std::filesystem::path notAFolder = folder.write("plain-file", "x");
    mb::Log log;
    mb::LocalAdvertisingId service(notAFolder / "data", log);
    const Answer answer = requestAndPump(service);
    EXPECT_TRUE(isVersion4(answer.id)) << answer.id;
    EXPECT_NE(answer.error.find("cannot create the data folder " + (notAFolder / "data").string()),
              std::string::npos)
        << answer.error;
    const Answer again = requestAndPump(service);
    // With nothing on disk the id has to be kept in memory, and the error is reported with each
    // answer rather than once.
    EXPECT_EQ(again.id, answer.id);
    EXPECT_EQ(again.error, answer.error);
}

}  // namespace
