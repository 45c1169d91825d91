/*
 * Checks the reader and writer of a small .NET binary record, a class that holds one DateTime,
 * against stored files and against each other. Each reference file is read, compared with the
 * expected record and written again byte for byte; records built here go through the writer and
 * come back through the reader. The other tests damage, cut or alter valid files and check the
 * status and the offset named in the error. Fixed offsets such as 22, 90 and 126 follow from one
 * 135-byte file, so another file or library name would move them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/save/NrbfCodec.h"

using mb::DateTime;
using mb::DateTimeKind;
using mb::DateTimeRecord;
using mb::NrbfReadResult;
using Bytes = std::vector<std::uint8_t>;
using Status = NrbfReadResult::Status;

namespace {

// 67 bytes long, so its length prefix in the file is the single byte 0x43 at offset 22, the text
// fills offsets 23 to 89 and the class record starts at 90.
constexpr const char* kVectorLibrary =
    "MusicBoxNrbf, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::int64_t kDecember22 = 639335268000000000;  // 2026-12-22T09:00:00

Bytes loadVector(const std::string& name) {
    std::ifstream in(std::string(MUSICBOX_SOURCE_DIR) + "/tests/data/nrbf/" + name,
                     std::ios::binary);
    // ASSERT cannot be used in a function that returns a value, so a file that does not open
    // records a failure and gives empty bytes, which the reader reports as malformed.
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

NrbfReadResult read(const Bytes& bytes) {
    return mb::readDateTimeRecord(bytes, "PlayerData", "savedData");
}

// Puts the two kind bits above the 62 tick bits: kind 2 with ticks 0 is 0x8000000000000000. The
// ticks must not be negative or reach 2^62, or they would run into the kind bits.
DateTime raw(std::uint64_t kindBits, std::int64_t ticks) {
    return DateTime::fromRaw((kindBits << 62) | static_cast<std::uint64_t>(ticks));
}

DateTimeRecord playerData(std::string library, DateTime value) {
    return {std::move(library), "PlayerData", "savedData", value};
}

// The kind is listed apart from the raw value because kind bits 2 and 3 both read as Local; 3 also
// marks an ambiguous daylight-saving time.
struct VectorCase {
    const char* file;
    DateTime value;
    DateTimeKind kind;
};

const VectorCase kVectors[] = {
    {"local-2026-12-22T09-00-00.just", raw(2, kDecember22), DateTimeKind::Local},
    {"utc-2026-12-22T09-00-00.just", raw(1, kDecember22), DateTimeKind::Utc},
    {"unspecified-2026-12-22T09-00-00.just", raw(0, kDecember22), DateTimeKind::Unspecified},
    {"local-ambiguous-dst-2026-12-22T09-00-00.just", raw(3, kDecember22), DateTimeKind::Local},
    {"local-0001-01-01T00-00-00.just", raw(2, 0), DateTimeKind::Local},
    {"local-9999-12-31T23-59-59.just", raw(2, 3155378975990000000), DateTimeKind::Local},
};

}  // namespace

TEST(NrbfCodec, ReadsAndWritesEveryVectorOfTheReferenceWriter) {
    for (const VectorCase& v : kVectors) {
        SCOPED_TRACE(v.file);
        const Bytes file = loadVector(v.file);
        const NrbfReadResult r = read(file);
        ASSERT_EQ(r.status, Status::Ok) << r.error;
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.record, playerData(kVectorLibrary, v.value));
        EXPECT_EQ(r.record.value.kind(), v.kind);
        EXPECT_EQ(r.record.value.isAmbiguousDst(), v.value.raw() >> 62 == 3);

        // Comparing the whole file means that ids, record order and length prefixes must match
        // too, not just the value.
        EXPECT_EQ(mb::writeDateTimeRecord(playerData(kVectorLibrary, v.value)), file);
    }
}

TEST(NrbfCodec, AnotherClassIsNotARecord) {
    const NrbfReadResult r = read(loadVector("other-class-version.bin"));
    EXPECT_EQ(r.status, Status::OtherClass) << r.error;
    EXPECT_EQ(r.record.className, "System.Version");
    EXPECT_EQ(r.error, "the root object is a System.Version, not a PlayerData");

    // Our own record read as another class is just as well-formed.
    const Bytes ours = mb::writeDateTimeRecord(playerData("MusicBox", raw(2, kDecember22)));
    EXPECT_EQ(mb::readDateTimeRecord(ours, "Settings", "savedData").status, Status::OtherClass);
}

TEST(NrbfCodec, RoundTripsEveryKindAndBothEndsOfTheRange) {
    for (std::uint64_t kind : {0, 1, 2, 3}) {
        for (std::int64_t ticks : {std::int64_t{0}, kDecember22, std::int64_t{3155378975990000000},
                                   DateTime::kMaxTicks}) {
            const DateTimeRecord record =
                playerData(std::string(mb::kMusicBoxLibraryName), raw(kind, ticks));
            const NrbfReadResult r = read(mb::writeDateTimeRecord(record));
            ASSERT_EQ(r.status, Status::Ok) << r.error;
            EXPECT_EQ(r.record, record);
        }
    }
    const DateTimeRecord named{"Lib", "Game.Clock", "lastStart", raw(1, 42)};
    const NrbfReadResult r =
        mb::readDateTimeRecord(mb::writeDateTimeRecord(named), "Game.Clock", "lastStart");
    ASSERT_EQ(r.status, Status::Ok) << r.error;
    EXPECT_EQ(r.record, named);
}

// Each length byte carries seven bits, lowest group first, with the top bit set while more follow.
// 300 is 2 * 128 + 44, so it becomes 0x80 | 44 = 0xAC and then 0x02; 127 is the last length that
// fits in one byte.
TEST(NrbfCodec, LibraryNameLengthIsWrittenInSevenBitGroups) {
    struct LengthCase {
        std::size_t length;
        Bytes prefix;
    };
    const LengthCase cases[] = {{0, {0x00}},
                                {127, {0x7F}},
                                {128, {0x80, 0x01}},
                                {300, {0xAC, 0x02}},
                                {16384, {0x80, 0x80, 0x01}}};
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.length);
        const DateTimeRecord record = playerData(std::string(c.length, 'L'), raw(2, kDecember22));
        const Bytes bytes = mb::writeDateTimeRecord(record);
        // Checked first, because the iterators below would run past the end of a shorter stream.
        // The 22 bytes are the 17-byte header, the library record's type and its 4-byte id.
        ASSERT_GE(bytes.size(), 22 + c.prefix.size());
        EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.begin() + 22 + c.prefix.size()), c.prefix);
        // 67 is the 22 bytes before the prefix plus the 45 from the class record to the message
        // end. That kVectorLibrary is also 67 bytes long is a coincidence.
        EXPECT_EQ(bytes.size(), 67 + c.prefix.size() + c.length);
        const NrbfReadResult r = read(bytes);
        ASSERT_EQ(r.status, Status::Ok) << r.error;
        EXPECT_EQ(r.record, record);
    }
}

// Damage to a valid file, each with the message it must give.
TEST(NrbfCodec, NamesWhereAndWhatForDamagedStreams) {
    const Bytes valid = loadVector("local-2026-12-22T09-00-00.just");
    // Works on a fresh copy, so the cases do not add up. A count of 0 inserts, and a replacement
    // of another length shifts everything after it.
    auto replaced = [&](std::size_t at, std::size_t count, Bytes with) {
        Bytes b = valid;
        b.erase(b.begin() + at, b.begin() + at + count);
        b.insert(b.begin() + at, with.begin(), with.end());
        return b;
    };
    // In the length cases 0xC3 is the real length 67 with its continuation bit set. A fifth byte
    // of 0x08 adds 8 << 28, which is 2^31 and one bit too many.
    struct DamageCase {
        const char* what;
        Bytes bytes;
        // The exact text, offset included. The offset is where the field starts, not where reading
        // failed: a value cut after 4 of its 8 bytes is reported at 126, not 130.
        const char* error;
    };
    // Offsets in the valid file: version 9, library record 17, name length 22, name text 23, class
    // record 90, object id 91, member count 106, member name 110, binary type 120, primitive type
    // 121, library id 122, value 126, message end 134. Numbers are little-endian, so byte 133 is
    // the top of the value, and 0x2C there lifts the ticks over the limit.
    const DamageCase cases[] = {
        {"empty", {}, "offset 0: the stream ends inside the record type (1 bytes needed, 0 left)"},
        {"no header", replaced(0, 1, {0x0C}),
         "offset 0: expected the serialization header (record type 0), found record type 12"},
        {"version", replaced(9, 1, {0x02}), "offset 9: format version 2.0 is not 1.0"},
        {"unknown record", replaced(90, 1, {0x63}), "offset 90: unknown record type 99"},
        {"unexpected record", replaced(90, 1, {0x06}),
         "offset 90: record type 6 is not expected before the root object"},
        {"library twice", replaced(17, 0, Bytes(valid.begin() + 17, valid.begin() + 90)),
         "offset 90: library id 2 is declared twice"},
        {"undeclared library", replaced(122, 1, {0x03}),
         "offset 122: library id 3 was not declared"},
        {"object id", replaced(91, 1, {0x05}), "offset 91: object id 5 is not the root id 1"},
        {"length past end", replaced(22, 1, {0x7F}),
         "offset 22: the library name of 127 bytes runs past the end (112 left)"},
        {"length of six groups", replaced(22, 1, {0xC3, 0x80, 0x80, 0x80, 0x80, 0x00}),
         "offset 22: the length of the library name runs over 5 bytes"},
        {"length over 31 bits", replaced(22, 1, {0xC3, 0x80, 0x80, 0x80, 0x08}),
         "offset 22: the length of the library name does not fit in 31 bits"},
        {"bad UTF-8", replaced(23, 1, {0xC3}), "offset 23: the library name is not valid UTF-8"},
        {"negative count", replaced(106, 4, {0xFF, 0xFF, 0xFF, 0xFF}),
         "offset 106: negative member count -1"},
        {"huge count", replaced(106, 4, {0xFF, 0xFF, 0xFF, 0x7F}),
         "offset 106: member count 2147483647 does not fit in the 25 bytes left"},
        {"two members", replaced(106, 16, {0x02, 0, 0, 0, 0x01, 'a', 0x01, 'b', 0, 0, 0x0D, 0x0D}),
         "offset 106: class PlayerData has 2 members, expected 1"},
        {"other member", replaced(111, 1, {'S'}),
         "offset 110: class PlayerData has member SavedData, expected savedData"},
        {"not primitive", replaced(120, 1, {0x01}),
         "offset 120: member savedData is of binary type 1; only primitive members are read"},
        {"Int64 member", replaced(121, 1, {0x09}),
         "offset 121: member savedData is of primitive type 9, expected DateTime (13)"},
        {"Char member", replaced(121, 1, {0x03}),
         "offset 121: member savedData is of primitive type 3, which is not read"},
        {"ticks too large", replaced(133, 1, {0x2C}),
         "offset 126: date-time ticks 3233408653365405696 are past 9999-12-31T23:59:59.9999999"},
        {"no message end", replaced(134, 1, {0x0A}),
         "offset 134: expected the message end (record type 11), found record type 10"},
        {"trailing bytes", replaced(135, 0, {0x00, 0x00}),
         "offset 135: 2 bytes follow the message end"},
        {"cut in value", Bytes(valid.begin(), valid.begin() + 130),
         "offset 126: the stream ends inside the date-time value (8 bytes needed, 4 left)"},
    };
    for (const DamageCase& c : cases) {
        const NrbfReadResult r = read(c.bytes);
        EXPECT_EQ(r.status, Status::Malformed) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
    }
}

TEST(NrbfCodec, EveryCutIsMalformed) {
    for (const char* file : {"local-2026-12-22T09-00-00.just", "other-class-version.bin"}) {
        const Bytes valid = loadVector(file);
        // Runs from the empty stream to one byte short of the whole file. A cut file of another
        // class must be Malformed too, so the reader may not answer OtherClass before it has
        // checked the stream to its end.
        for (std::size_t size = 0; size < valid.size(); ++size) {
            const NrbfReadResult r = read(Bytes(valid.begin(), valid.begin() + size));
            ASSERT_EQ(r.status, Status::Malformed) << file << " cut at " << size;
            ASSERT_EQ(r.error.rfind("offset ", 0), 0u) << file << " cut at " << size;
        }
    }
}

// Changes every byte of a valid file to several values: a change is read as a record only where
// the layout leaves room for it (the header id, the library name, the value), as another class only
// in the class name, and as damage everywhere else.
TEST(NrbfCodec, EveryChangedByteIsReadExactlyOrRejected) {
    const Bytes valid = loadVector("local-2026-12-22T09-00-00.just");
    const std::size_t libraryText = 23;
    // The 6 bytes between the two texts are the record type, the 4-byte object id and the length
    // byte of the class name: 23 + 67 + 6 is 96.
    const std::size_t classText = libraryText + std::string(kVectorLibrary).size() + 6;
    const std::size_t valueAt = valid.size() - 9;
    auto text = [](const Bytes& b, std::size_t at, std::size_t size) {
        return std::string(b.begin() + at, b.begin() + at + size);
    };
    int records = 0;
    for (std::size_t at = 0; at < valid.size(); ++at) {
        // The last two changes flip a single bit of the original byte. In the top value byte, 0x88
        // ^ 0x40 is 0xC8, which turns kind bits 2 into 3 and still reads as a record.
        for (int change : {0x00, 0x01, 0x7F, 0x80, 0xFF, valid[at] ^ 0x01, valid[at] ^ 0x40}) {
            // The same byte again would be the valid file, which reads as a record at any offset
            // and would fail the header id check below.
            if (change == valid[at]) continue;
            Bytes b = valid;
            b[at] = static_cast<std::uint8_t>(change);
            const NrbfReadResult r = read(b);
            SCOPED_TRACE("offset " + std::to_string(at) + " to " + std::to_string(change));
            if (r.status == Status::Malformed) {
                EXPECT_EQ(r.error.rfind("offset ", 0), 0u) << r.error;
                continue;
            }
            if (r.status == Status::OtherClass) {
                EXPECT_TRUE(at >= classText && at < classText + 10);
                EXPECT_EQ(r.record.className, text(b, classText, 10));
                continue;
            }
            ++records;
            DateTimeRecord expected = playerData(kVectorLibrary, raw(2, kDecember22));
            if (at >= libraryText && at < classText - 6) {
                expected.libraryName = text(b, libraryText, expected.libraryName.size());
            } else if (at >= valueAt && at < valueAt + 8) {
                std::uint64_t value = 0;
                for (int i = 0; i < 8; ++i) value |= std::uint64_t{b[valueAt + i]} << (8 * i);
                expected.value = DateTime::fromRaw(value);
            } else {
                EXPECT_TRUE(at >= 5 && at < 9) << "only the header id may change";
            }
            EXPECT_EQ(r.record, expected);
        }
    }
    // A reader that rejected everything would skip all the record checks above and pass without
    // this.
    EXPECT_GT(records, 0);
}
