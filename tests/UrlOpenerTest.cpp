/*
 * Checks the rule that decides which addresses count as store pages, then the two layers that
 * handle such addresses. The headless opener applies the rule, keeps the addresses it accepted and
 * logs a line for accepted and refused ones alike. The engine passes addresses on to the opener in
 * its device services, so the last test gives it a log and an opener and reads the result from
 * both ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/Engine.h"
#include "host/ports/UrlOpener.h"
#include "host/scene/Reflect.h"
#include "platform/headless/HeadlessUrlOpener.h"

namespace {

const std::string kStore = "https://play.google.com";

TEST(UrlOpener, OnlyPagesOfTheHttpsStoreHostAreStorePages) {
    struct Case {
        std::string address;
        std::string base;
        bool page;
    };
    // The slash straight after the base tells the hosts apart. The .com.example.org address starts
    // with the whole base too, and in the @ address the store's name is only user information
    // before the real host, example.org. For the same reason the base alone, without a slash, is
    // no page.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.musicbox.toddlers", kStore, true},
        {"https://play.google.com/", kStore, true},
        {"https://play.google.com", kStore, false},
        {"https://play.google.com.example.org/store", kStore, false},
        {"https://play.google.com@example.org/store", kStore, false},
        {"http://play.google.com/store", kStore, false},
        {"https://example.org/store", kStore, false},
        {"https://play.google.com/store apps", kStore, false},
        {"https://play.google.com/store\n--flag", kStore, false},
        {"https://play.google.com/st\xC3\xB6re", kStore, false},
        {"", kStore, false},
        // A base address that is not https opens nothing.
        {"http://store.test/store/apps", "http://store.test", false},
        {"https://x/store", "", false},
        {"https:///store", "https://", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mb::isStorePage(c.address, c.base), c.page) << c.address << " on " << c.base;
}

TEST(UrlOpener, TheHeadlessDeviceWritesOneLinePerAddressAndOpensOnlyStorePages) {
    mb::Log diagnostics;
    mb::HeadlessUrlOpener opener(kStore, diagnostics);
    EXPECT_TRUE(opener.open(kStore + "/store/apps/details?id=com.musicbox.toddlers"));
    // The refused address is logged with its control bytes spelled out, so it can neither drive a
    // terminal nor break the entry into two lines.
    EXPECT_FALSE(opener.open("https://example.org/\x1b[2Jpage\nnext"));
    EXPECT_EQ(opener.opened(),
              std::vector<std::string>{kStore + "/store/apps/details?id=com.musicbox.toddlers"});
    EXPECT_EQ(diagnostics.lines(),
              (std::vector<std::string>{
                  "open-url: https://play.google.com/store/apps/details?id=com.musicbox.toddlers",
                  "refused to open \"https://example.org/\\x1B[2Jpage\\x0Anext\": only https pages "
                  "of the store at https://play.google.com are opened"}));
}

TEST(UrlOpener, TheEngineHandsAddressesToTheDevicesOpenerOrSaysThereIsNone) {
    mb::ComponentRegistry registry;
    // With no device services the engine still has a log of its own, and the request ends there as
    // one line.
    mb::Engine without(mb::EngineOptions{}, registry);
    without.openUrl(kStore + "/a");
    ASSERT_EQ(without.diagnostics().lines().size(), 1u);
    EXPECT_EQ(without.diagnostics().lines()[0],
              "no URL opener on this device; not opened: https://play.google.com/a");

    mb::Log diagnostics;
    mb::HeadlessUrlOpener opener(kStore, diagnostics);
    mb::Engine engine(mb::EngineOptions{}, registry,
                      mb::DeviceServices{.diagnostics = &diagnostics, .urlOpener = &opener});
    engine.openUrl(kStore + "/a");
    engine.openUrl(kStore + "/b");
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{kStore + "/a", kStore + "/b"}));
    EXPECT_EQ(engine.openedUrls(), (std::vector<std::string>{kStore + "/a", kStore + "/b"}));
    // Compares addresses: the engine must write to the very log it was given.
    EXPECT_EQ(&engine.diagnostics(), &diagnostics);
}

}  // namespace
