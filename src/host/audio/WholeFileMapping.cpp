/*
 * Opens a file, checks the opened descriptor, maps its full length and closes the descriptor
 * again, turning a failed step into a null result and a short reason.
 */
#include "host/audio/WholeFileMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mb {

void* mapWholeFile(const std::filesystem::path& file, bool writable, std::size_t& length,
                   std::string& what) {
    // A shared mapping with PROT_WRITE needs a descriptor opened O_RDWR, so this flag and the
    // protection given to mmap must change together.
    const int fd = ::open(file.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        what = std::strerror(errno);
        return nullptr;
    }
    // An empty file cannot be mapped, and a folder or a device is no clip.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        what = "not a regular file";
        return nullptr;
    }
    length = static_cast<std::size_t>(st.st_size);
    void* base =
        ::mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (base == MAP_FAILED) {
        what = std::string("cannot map: ") + std::strerror(errno);
        return nullptr;
    }
    return base;
}

}  // namespace mb
