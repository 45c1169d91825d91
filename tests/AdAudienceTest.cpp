// What the app asks of the ad network over whole tours of the real scenes: every request says it
// is for a child, and the dump shows what the network was told.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "FileText.h"
#include "LaunchFixture.h"
#include "host/base/JsonData.h"
#include "launch/GameScriptCommands.h"
#include "script/ScriptRunner.h"
#include "sdk/ads/SimulatedAdNetwork.h"

namespace {

const std::filesystem::path kSource = MUSICBOX_SOURCE_DIR;

// A script file without its `quit` lines, so that more lines can follow it.
std::string withoutQuit(const std::filesystem::path& file) {
    std::string out;
    for (const std::string& line : linesOf(readText(file)))
        if (line != "quit") out += line + "\n";
    return out;
}

class AdAudience : public LaunchTest {
protected:
    // Launches with the simulated network in this configuration and plays the script to its end.
    void play(const mb::AdNetworkConfig& config, const std::string& script) {
        network = std::make_unique<mb::SimulatedAdNetwork>(config, 1, &networkLog);
        devices.ads = network.get();
        makeEngine();
        engine->addFrameBoundaryHook([this](double t) { network->pump(t); });
        ASSERT_TRUE(engine->start());
        std::istringstream in(script);
        std::ostringstream errors;
        mb::ScriptRunner runner(*engine, errors);
        for (const mb::RunnerCommand& c : mb::gameScriptCommands()) runner.addCommand(c);
        ASSERT_EQ(runner.run(in, "tour"), 0) << errors.str();
    }
    void TearDown() override { engine.reset(); }  // before the network it points at

    // How many requests of each kind the network recorded.
    std::map<mb::AdRequestRecord::Kind, int> kinds() const {
        std::map<mb::AdRequestRecord::Kind, int> out;
        for (const mb::AdRequestRecord& r : network->requests()) ++out[r.kind];
        return out;
    }

    mb::Log networkLog;
    std::unique_ptr<mb::SimulatedAdNetwork> network;
};

TEST_F(AdAudience, EveryRequestOfTheShortTourCarriesTheFourFlagsAndTheDumpShowsThem) {
    const auto dump = data.path() / "dump.json";
    play(*mb::AdNetworkConfig::fromMode("fill"),
         withoutQuit(kSource / "assets/scripts/tour.txt") + "dump " + dump.string() + "\n");
    ASSERT_GT(network->requestCount(), 0u);
    EXPECT_EQ(network->requests().size(), network->requestCount()) << "the record holds them all";
    for (const mb::AdRequestRecord& r : network->requests()) {
        SCOPED_TRACE(mb::AdRequestRecord::nameOf(r.kind));
        ASSERT_TRUE(r.configuration);
        EXPECT_TRUE(r.configuration->childDirectedTreatment);
        EXPECT_TRUE(r.configuration->underAgeOfConsent);
        EXPECT_TRUE(r.configuration->nonPersonalizedAdsOnly);
        EXPECT_EQ(r.configuration->maxAdContentRating, "G");
        EXPECT_FALSE(r.refused);
    }
    EXPECT_EQ(network->refusedCount(), 0u);
    EXPECT_TRUE(networkLog.lines().empty()) << networkLog.lines().front();

    const auto state = mb::readJsonFile(dump);
    ASSERT_TRUE(state) << state.error();
    const mb::Data* told = state->find("ads")->find("requestConfiguration");
    ASSERT_TRUE(told && told->isObject());
    EXPECT_TRUE(told->find("childDirectedTreatment")->asBool());
    EXPECT_TRUE(told->find("underAgeOfConsent")->asBool());
    EXPECT_TRUE(told->find("nonPersonalizedAdsOnly")->asBool());
    EXPECT_EQ(told->find("maxAdContentRating")->asString(), "G");
}

// Ten minutes of every scene, with interstitials shown at menu returns (closing themselves after
// five seconds): banner reloads and interstitial loads and shows all carry the flags.
TEST_F(AdAudience, EveryRequestOfTheTenMinuteTourOfEverySceneCarriesTheFourFlags) {
    mb::AdNetworkConfig config = *mb::AdNetworkConfig::fromMode("fill");
    config.autoCloseSeconds = 5;
    play(config, readText(kSource / "tools/desktop-tour.txt"));
    using Kind = mb::AdRequestRecord::Kind;
    const auto counted = kinds();
    for (const Kind kind :
         {Kind::CreateBanner, Kind::LoadBanner, Kind::LoadInterstitial, Kind::ShowInterstitial})
        EXPECT_GT(counted.count(kind) ? counted.at(kind) : 0, 0)
            << mb::AdRequestRecord::nameOf(kind);
    for (const mb::AdRequestRecord& r : network->requests())
        EXPECT_TRUE(r.configuration && r.configuration->isForChildren())
            << mb::AdRequestRecord::nameOf(r.kind);
    EXPECT_EQ(network->refusedCount(), 0u);
    EXPECT_EQ(network->requests().size(), network->requestCount());
}

}  // namespace
