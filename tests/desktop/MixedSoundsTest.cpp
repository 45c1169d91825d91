/*
 * Checks that the goodbye tune is heard within the time its call returns and is silent after it,
 * and that a bank without the tune gives no wait. The bank's clips sound through a live mix, which
 * the tests render by hand, so no audio device is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "host/audio/ClipBank.h"
#include "host/audio/LiveMix.h"
#include "host/core/ClipCatalogue.h"
#include "platform/desktop/MixedSounds.h"

namespace {

const std::filesystem::path kAssets = std::filesystem::path(MUSICBOX_SOURCE_DIR) / "assets";

// Two floats are rendered for each frame. Rendering moves the mix on, so successive calls hear
// successive stretches.
float loudest(mb::LiveMix& mix, std::size_t frames) {
    std::vector<float> out(2 * frames);
    mix.render(out.data(), frames);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    return peak;
}

TEST(MixedSounds, TheGoodbyeTuneSoundsForAsLongAsTheAppWaits) {
    const auto loaded = mb::loadClipCatalogue(kAssets / "clips");
    ASSERT_TRUE(loaded) << loaded.error();
    const mb::ClipSources& catalogue = *loaded;
    ASSERT_EQ(catalogue.count(mb::MixedSounds::kLeaveTune), 1u);
    const std::map<std::string, mb::ClipSource> tuneOnly = {
        {mb::MixedSounds::kLeaveTune, catalogue.at(mb::MixedSounds::kLeaveTune)}};
    TempFolder cache;
    mb::ClipBankOptions options;
    options.cacheDir = cache.path();
    std::vector<std::string> messages;
    const mb::ClipBank bank =
        mb::ClipBank::load(tuneOnly, options, [&](const std::string& m) { messages.push_back(m); });
    // The front message is read only when the check fails, so never from an empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();

    mb::LiveMix mix(bank);
    EXPECT_EQ(loudest(mix, 4800), 0.0f);
    mb::MixedSounds sounds(bank, mix);
    const double seconds = sounds.playLeaveTune();
    EXPECT_GT(seconds, 0.5);
    EXPECT_LT(seconds, 3.0) << "short: a grown-up is waiting";
    // This uses up the returned time, so the next render begins where the tune must have ended.
    EXPECT_GT(loudest(mix, static_cast<std::size_t>(seconds * mb::kSampleRate)), 0.05f);
    EXPECT_EQ(loudest(mix, 4800), 0.0f) << "and it is over when the app closes";
}

TEST(MixedSounds, WithoutTheTuneTheAppLeavesAtOnce) {
    const mb::ClipBank bank = mb::ClipBank::load({}, {}, [](const std::string&) {});
    mb::LiveMix mix(bank);
    mb::MixedSounds sounds(bank, mix);
    EXPECT_EQ(sounds.playLeaveTune(), 0.0);
}

}  // namespace
