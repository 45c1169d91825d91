#include <gtest/gtest.h>

#include "host/services/Log.h"

TEST(Log, KeepsLinesExactlyAndFeedsEverySinkInOrder) {
    mb::Log log;
    std::vector<std::string> a, b;
    log.addSink([&](const std::string& l) { a.push_back(l); });
    log.addSink([&](const std::string& l) { b.push_back("b:" + l); });
    log.write("Data loaded at: /x/app.just");
    log.write("");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Data loaded at: /x/app.just", ""}));
    EXPECT_EQ(a, log.lines());
    EXPECT_EQ(b, (std::vector<std::string>{"b:Data loaded at: /x/app.just", "b:"}));
}
