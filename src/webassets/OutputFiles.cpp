/*
 * Reads and writes whole files through memory, with a rename as the last step of a write.
 * copyWholeFile joins the two: nothing is written if the read gave an error.
 */
#include "webassets/OutputFiles.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace mb {

Status writeTextFile(const std::filesystem::path& file, const std::string& text) {
    // Beside the target, so the rename stays within one folder and replaces an older file in one
    // step.
    const std::filesystem::path aside = file.string() + ".part";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes what is still buffered, so a full disk shows in the check below.
        out.close();
        if (!out) return Error{"cannot write " + file.string()};
    }
    std::error_code ec;
    std::filesystem::rename(aside, file, ec);
    if (ec) return Error{"cannot write " + file.string() + ": " + ec.message()};
    return {};
}

Result<std::string> readWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Error{file.string() + " is missing or not a regular file"};
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) return Error{"cannot read " + file.string()};
    return bytes;
}

Status copyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    Result<std::string> bytes = readWholeFile(from);
    if (!bytes) return Error{bytes.error()};
    return writeTextFile(to, *bytes);
}

}  // namespace mb
