// The front door a second start knocks on: one fixed byte, heard once, and nothing else.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "host/base/FrontDoor.h"

namespace {

// Connects and sends these bytes, as a client other than the app might.
void send(const std::filesystem::path& socket, const std::string& bytes) {
    // The kernel holds the connection and its bytes until the door looks, so a single thread can
    // connect, write and close first and ask the door afterwards.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the array, so the path stays
    // zero-terminated.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (!bytes.empty()) {
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    ::close(fd);
}

TEST(FrontDoor, AKnockIsHeardOnceAndAnythingElseIsNot) {
    TempFolder folder;
    const auto path = folder.path() / "door.sock";
    // An ordinary file already has the socket's name. Binding a socket to an existing path fails,
    // so open has to clear it away first.
    std::ofstream(path) << "left by a copy that was killed";
    mb::FrontDoor door;
    ASSERT_TRUE(door.open(path)) << "the holder of the folder replaces an old socket file";
    // Asking with nobody at the door has to return at once with false rather than wait for a
    // client.
    EXPECT_FALSE(door.knocked());

    ASSERT_TRUE(mb::FrontDoor::knock(path));
    EXPECT_TRUE(door.knocked());
    EXPECT_FALSE(door.knocked()) << "heard once";

    struct Case {
        const char* what;
        std::string bytes;
        bool heard;
    };
    const Case cases[] = {
        {"nothing sent", "", false},
        {"another byte", "x", false},
        {"a command", "rm -rf ~\n", false},
        {"the knock", std::string(1, mb::FrontDoor::kKnock), true},
    };
    // One door serves the whole list, so the three refused connections must not keep it from
    // hearing the real knock that comes last.
    for (const Case& c : cases) {
        send(path, c.bytes);
        EXPECT_EQ(door.knocked(), c.heard) << c.what;
    }
}

TEST(FrontDoor, NoOneListeningIsAnErrorAndTheSocketGoesWithTheDoor) {
    TempFolder folder;
    const auto path = folder.path() / "door.sock";
    EXPECT_FALSE(mb::FrontDoor::knock(path));
    {
        // The inner scope ends the door's life before the checks below, which expect its socket
        // file to be gone.
        mb::FrontDoor door;
        ASSERT_TRUE(door.open(path));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(mb::FrontDoor::knock(path));
    mb::FrontDoor tooLong;
    // A name of 120 characters does not fit the socket address, whose path holds 108 bytes on
    // Linux, so open has to refuse it.
    EXPECT_FALSE(tooLong.open(folder.path() / std::string(120, 'a')));
}

TEST(FrontDoor, EachDataFolderHasItsOwnSocketInTheRuntimeFolder) {
    TempFolder runtime;
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // The value is copied because the setenv below may invalidate the pointer from getenv.
    // Afterwards the pointer serves just to tell whether the variable was set at all.
    const std::string saved = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const auto a = mb::FrontDoor::socketFor("/tmp/one");
    EXPECT_EQ(a.parent_path(), runtime.path());
    // Two spellings of one folder must lead to the same socket, or a second start would miss the
    // first.
    EXPECT_EQ(a, mb::FrontDoor::socketFor("/tmp/./one"));
    EXPECT_NE(a, mb::FrontDoor::socketFor("/tmp/two"));
    ::unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder the socket goes into the data folder itself.
    EXPECT_EQ(mb::FrontDoor::socketFor("/tmp/one"), "/tmp/one/musicbox.sock");
    if (before) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
