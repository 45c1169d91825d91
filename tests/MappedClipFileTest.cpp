/*
 * Checks clip files that are read through a memory mapping. The fixture writes one second of
 * stereo sound with WavWriter, and the tests map it, compare the samples and ask the kernel how
 * much of the mapping is resident. They also cut the file short, both under a live mapping and
 * before opening it. The last test checks the search for NaN and infinity on plain vectors.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "host/audio/MappedClipFile.h"
#include "host/audio/WavFile.h"

namespace {

// The resident size of the mapping that holds `address`, from the kernel's own accounting.
long residentKiB(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    long total = 0;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        // A mapping starts with a line such as "7f00-7f10 r--p"; its details follow on lines of
        // their own. "Anonymous:" also begins with a hex digit, but the next character is not a
        // dash, so it does not pass for a range.
        if (range >> std::hex >> from >> dash >> to && dash == '-') {
            inside = at >= from && at < to;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            // Four characters skip "Rss:"; stol passes over the blanks and stops before "kB".
            total += std::stol(line.substr(4));
        }
    }
    return total;
}

class MappedClipFileRead : public ::testing::Test {
protected:
    MappedClipFileRead() {
        // 48000 frames of two samples. Apart from the first, no value is 0, so real sound cannot
        // be taken for the silence expected past a cut.
        for (int i = 0; i < 2 * 48000; ++i) written.push_back(std::sin(static_cast<float>(i)) / 3);
        mb::WavWriter out;
        EXPECT_EQ(out.open(file), "");
        EXPECT_EQ(out.write(written.data(), written.size() / 2), "");
        EXPECT_EQ(out.close(), "");
    }

    std::vector<float> read(const mb::MappedClipFile& mapped) {
        // Copying touches every sample, which brings the pages of the sound into memory.
        return {mapped.samples(), mapped.samples() + 2 * mapped.frames()};
    }

    TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    std::filesystem::path file = folder.path() / "clip.wav";
    std::vector<float> written;
};

TEST_F(MappedClipFileRead, TheSamplesAreTheFileOnesAndTheirPagesGoBackWhenLetGo) {
    std::string error;
    const auto mapped = mb::MappedClipFile::open(file, error);
    ASSERT_NE(mapped, nullptr) << error;
    ASSERT_EQ(mapped->frames(), 48000u);
    EXPECT_EQ(read(*mapped), written);
    // 96000 floats of 4 bytes are 375 KiB; the limit leaves a little room.
    EXPECT_GE(residentKiB(mapped->samples()), 370) << "a second of sound, read, is resident";

    mapped->letGoOfPages();
    EXPECT_LT(residentKiB(mapped->samples()), 8);
    EXPECT_EQ(read(*mapped), written) << "read again from the file";
}

// The check that a kept file holds no NaN or infinity reads it all and leaves none of it resident.
TEST_F(MappedClipFileRead, CheckingEverySampleLeavesNoPageResident) {
    std::string error;
    const auto mapped = mb::MappedClipFile::open(file, error);
    ASSERT_NE(mapped, nullptr) << error;
    EXPECT_TRUE(mapped->allSamplesFinite());
    EXPECT_LT(residentKiB(mapped->samples()), 8);
}

TEST_F(MappedClipFileRead, AFileCutShortWhileMappedReadsAsSilencePastItsNewEnd) {
    std::string error;
    const auto mapped = mb::MappedClipFile::open(file, error);
    ASSERT_NE(mapped, nullptr) << error;
    // Letting go first makes the read below go back to the file as it is after the cut.
    mapped->letGoOfPages();
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Touching a mapped page that lies wholly past the end of its file raises SIGBUS, so the
    // mapping has to supply silence there itself.
    std::filesystem::resize_file(file, 4 * page);

    const std::vector<float> heard = read(*mapped);
    // With pages of 4096 bytes this is (16384 - 88) / 4 = 4074 samples.
    const std::size_t kept = (4 * page - 88) / sizeof(float);  // the header is 88 bytes
    ASSERT_EQ(heard.size(), written.size());
    EXPECT_TRUE(
        std::equal(heard.begin(), heard.begin() + static_cast<long>(kept), written.begin()));
    EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(kept), heard.end(),
                            [](float s) { return s == 0; }));
}

TEST_F(MappedClipFileRead, WhatIsNotAWholeClipFileIsNamedAndNotMapped) {
    std::string error;
    EXPECT_EQ(mb::MappedClipFile::open(folder.path() / "none.wav", error), nullptr);
    EXPECT_NE(error.find("none.wav"), std::string::npos) << error;
    // The header survives this cut, so what gives the file away is that it is shorter than the
    // header says.
    std::filesystem::resize_file(file, 1000);
    EXPECT_EQ(mb::MappedClipFile::open(file, error), nullptr);
    EXPECT_NE(error.find("clip.wav: cut short"), std::string::npos) << error;
    EXPECT_EQ(mb::MappedClipFile::open(folder.path(), error), nullptr);
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// Every place of a run of samples is checked, the last few past the vector lanes too; the
// largest, the smallest and minus zero are finite.
TEST(AllFinite, FindsANaNOrAnInfinityWhereverItIs) {
    using limits = std::numeric_limits<float>;
    for (const std::size_t count : {1u, 15u, 16u, 17u, 40u}) {
        std::vector<float> samples(count, limits::max());
        samples[count / 2] = limits::denorm_min();
        // For a count of 1 this replaces the value set just above, so that run holds minus zero
        // alone.
        samples[count - 1] = -0.0f;
        EXPECT_TRUE(mb::allFinite(samples)) << count;
        for (const float bad :
             {limits::quiet_NaN(), -limits::quiet_NaN(), limits::infinity(), -limits::infinity()})
            for (std::size_t at = 0; at < count; ++at) {
                // One bad value per copy: four values at every place of the five lengths make 4 *
                // 89 = 356 checks.
                std::vector<float> poisoned = samples;
                poisoned[at] = bad;
                EXPECT_FALSE(mb::allFinite(poisoned)) << bad << " at " << at << " of " << count;
            }
    }
    EXPECT_TRUE(mb::allFinite({}));
}

}  // namespace
