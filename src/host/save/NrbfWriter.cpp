// Writes the save file's one record as a .NET binary-serializer stream.

#include "host/save/NrbfCodec.h"

#include "host/save/NrbfFormat.h"

namespace mb {

namespace {

using namespace nrbf;

void putByte(std::vector<std::uint8_t>& out, std::uint8_t b) {
    out.push_back(b);
}

// Low byte first. The cast to unsigned keeps the shifts well defined for negative values: -1 goes
// out as FF FF FF FF, 1 as 01 00 00 00.
void putInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

void putUint64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The length goes first, seven bits per byte with the low group leading; a set high bit says that
// another byte follows. A 300-byte text gets the prefix AC 02, an empty one a single 00. The
// length counts bytes, not characters.
void putString(std::vector<std::uint8_t>& out, std::string_view s) {
    std::size_t length = s.size();
    while (length >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

std::vector<std::uint8_t> writeDateTimeRecord(const DateTimeRecord& record) {
    constexpr std::int32_t kRootId = 1;
    constexpr std::int32_t kLibraryId = 2;
    std::vector<std::uint8_t> out;
    out.reserve(48 + record.libraryName.size() + record.className.size() +
                record.memberName.size());

    putByte(out, kSerializationHeader);
    putInt32(out, kRootId);
    putInt32(out, -1);  // no header objects
    putInt32(out, 1);   // format version 1.0
    putInt32(out, 0);

    putByte(out, kBinaryLibrary);
    putInt32(out, kLibraryId);
    putString(out, record.libraryName);

    putByte(out, kClassWithMembersAndTypes);
    // The same id as in the header, which is how the stream marks this object as its root.
    putInt32(out, kRootId);
    putString(out, record.className);
    // The member count; the one name and the one pair of type bytes below must agree with it.
    putInt32(out, 1);
    putString(out, record.memberName);
    putByte(out, kBinaryTypePrimitive);
    putByte(out, kPrimitiveDateTime);
    putInt32(out, kLibraryId);

    putUint64(out, record.value.raw());
    putByte(out, kMessageEnd);
    return out;
}

}  // namespace mb
