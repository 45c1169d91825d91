// Reads the save file's one record from a .NET binary-serializer stream, record by record, with
// one message naming the offset of the first thing that is wrong.

#include "host/save/NrbfCodec.h"

#include <map>
#include <optional>

#include "host/save/NrbfFormat.h"

namespace mb {

namespace {

using namespace nrbf;

// The fixed-size primitive types a member value may have; 0 for the types this reader does not
// skip (Char and Decimal have variable sizes, Null and String are no member types).
std::size_t primitiveSize(std::uint8_t type) {
    switch (type) {
        case 1:  // Boolean
        case 2:  // Byte
        case 10:
            return 1;  // SByte
        case 7:        // Int16
        case 14:
            return 2;  // UInt16
        case 8:        // Int32
        case 11:       // Single
        case 15:
            return 4;  // UInt32
        case 6:        // Double
        case 9:        // Int64
        case 12:       // TimeSpan
        case 13:       // DateTime
        case 16:
            return 8;  // UInt64
        default:
            // classRecord() turns this 0 into an error, so memberValues() does not skip a value of
            // unknown size.
            return 0;
    }
}

// The offset of the first byte that is not part of well-formed UTF-8, or npos.
std::size_t firstInvalidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<std::uint8_t>(s[i]);
        std::size_t length = 1;
        // The smallest code point that needs this length. A smaller one is an overlong form: E0 80
        // AF decodes to 0x2F, below 0x800, and is refused.
        std::uint32_t min = 0;
        std::uint32_t cp = b;
        if (b >= 0xF0 && b <= 0xF4) {
            length = 4, min = 0x10000, cp = b & 0x07;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3, min = 0x800, cp = b & 0x0F;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 could only start overlong forms, so two-byte leads begin at C2. They fall
            // to the next branch together with stray continuation bytes and F5 to FF.
            length = 2, min = 0x80, cp = b & 0x1F;
        } else if (b >= 0x80) {
            return i;
        }
        // A sequence cut off by the end of the text is reported at its lead byte, before the loop
        // below could read past the end.
        if (s.size() - i < length) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<std::uint8_t>(s[i + k]);
            if ((c & 0xC0) != 0x80) return i;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Surrogates are refused too: they have a three-byte pattern but are not characters in
        // UTF-8.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += length;
    }
    return std::string_view::npos;
}

// Reads the stream front to back. Every read names what it reads, so that the first failure
// becomes "offset N: what went wrong"; after a failure every read fails.
class Reader {
public:
    // Holds only a view, so the bytes must outlive the reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return at_; }
    // at_ moves only after a length check and so stays within the size; the subtraction cannot
    // wrap.
    std::size_t left() const { return bytes_.size() - at_; }
    const std::string& error() const { return error_; }

    // Keeps the first message and drops later ones. It returns false so that a caller can report
    // and give up in one return statement.
    bool fail(std::size_t at, const std::string& what) {
        if (error_.empty()) error_ = "offset " + std::to_string(at) + ": " + what;
        return false;
    }

    bool byte(std::uint8_t& out, std::string_view what) {
        if (!need(1, what)) return false;
        out = bytes_[at_++];
        return true;
    }

    // Little-endian: 01 02 00 00 reads as 513. On failure neither out nor the offset changes.
    bool int32(std::int32_t& out, std::string_view what) {
        if (!need(4, what)) return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= std::uint32_t{bytes_[at_++]} << (8 * i);
        out = static_cast<std::int32_t>(u);
        return true;
    }

    bool uint64(std::uint64_t& out, std::string_view what) {
        if (!need(8, what)) return false;
        out = 0;
        for (int i = 0; i < 8; ++i) out |= std::uint64_t{bytes_[at_++]} << (8 * i);
        return true;
    }

    bool skip(std::size_t count, std::string_view what) {
        if (!need(count, what)) return false;
        at_ += count;
        return true;
    }

    // A UTF-8 string after its byte length in 7-bit groups, low group first.
    bool string(std::string& out, std::string_view what) {
        // Errors about the length itself point here, at its first byte, rather than at wherever
        // reading stopped.
        const std::size_t start = at_;
        std::uint32_t length = 0;
        for (int group = 0;; ++group) {
            if (!error_.empty()) return false;
            if (left() == 0) {
                return fail(at_, "the stream ends inside the length of " + std::string(what));
            }
            const std::uint8_t b = bytes_[at_++];
            // Has to come before the range test below, which a fifth byte with its continuation
            // bit set would also fail, with a message that misses the cause.
            if (group == 4 && (b & 0x80)) {
                return fail(start, "the length of " + std::string(what) + " runs over 5 bytes");
            }
            // Four groups have filled 28 bits, so the fifth may add only three more.
            if (group == 4 && b > 0x07) {
                return fail(start,
                            "the length of " + std::string(what) + " does not fit in 31 bits");
            }
            // C8 01 gives 72 + (1 << 7) = 200.
            length |= std::uint32_t{b & 0x7Fu} << (7 * group);
            if (!(b & 0x80)) break;
        }
        // The claimed length is checked before any text is viewed or copied, so a short stream
        // with a huge length costs no memory.
        if (length > left()) {
            return fail(start, std::string(what) + " of " + std::to_string(length) +
                                   " bytes runs past the end (" + std::to_string(left()) +
                                   " left)");
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        if (const std::size_t bad = firstInvalidUtf8(text); bad != std::string_view::npos) {
            return fail(at_ + bad, std::string(what) + " is not valid UTF-8");
        }
        out.assign(text);
        at_ += length;
        return true;
    }

private:
    // The common gate of the fixed-size reads and skip(): it refuses after an earlier failure, and
    // reports a shortage before anything is consumed.
    bool need(std::size_t count, std::string_view what) {
        if (!error_.empty()) return false;
        if (count <= left()) return true;
        return fail(at_, "the stream ends inside " + std::string(what) + " (" +
                             std::to_string(count) + " bytes needed, " + std::to_string(left()) +
                             " left)");
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::string error_;
};

// What the class record says about one member. The offsets are kept because checkShape() runs
// after the reader has moved on, yet its messages must point back at the name or type.
struct Member {
    std::string name;
    std::size_t nameOffset = 0;
    std::uint8_t primitiveType = 0;
    std::size_t typeOffset = 0;
};

// The root object's description without its values. countOffset also serves as the place to report
// for complaints about the class as a whole.
struct ClassRecord {
    std::string name;
    std::size_t countOffset = 0;
    std::vector<Member> members;
    std::optional<std::string> library;  // System classes have none.
};

// Parses the whole stream; the caller then sees whether the root object is the one it wants.
class StreamParser {
public:
    // The expected names are kept as views and must stay alive until parse() returns.
    StreamParser(std::span<const std::uint8_t> bytes, std::string_view expectedClass,
                 std::string_view expectedMember)
        : in_(bytes), expectedClass_(expectedClass), expectedMember_(expectedMember) {}

    NrbfReadResult parse() {
        NrbfReadResult result;
        ClassRecord root;
        std::optional<DateTime> value;
        // The steps follow the stream's order and stop at the first failure, leaving the status at
        // its default, Malformed. checkShape() reads nothing itself; it stands before
        // memberValues() so that a wrong member type is reported instead of being read as a date.
        if (!header() || !records(root) || !checkShape(root) || !memberValues(root, value) ||
            !messageEnd()) {
            result.error = in_.error();
            return result;
        }
        result.record.className = root.name;
        result.record.libraryName = root.library.value_or("");
        // Without a failure, value stays empty only when the class name differs from the expected
        // one. The message end has been checked by now, so OtherClass too means a complete stream.
        if (!value) {
            result.status = NrbfReadResult::Status::OtherClass;
            result.error =
                "the root object is a " + root.name + ", not a " + std::string(expectedClass_);
            return result;
        }
        result.status = NrbfReadResult::Status::Ok;
        result.record.memberName = root.members.front().name;
        result.record.value = *value;
        return result;
    }

private:
    bool header() {
        std::uint8_t type = 0;
        if (!in_.byte(type, "the record type")) return false;
        if (type != kSerializationHeader) {
            return in_.fail(
                0, "expected the serialization header (record type 0), found record type " +
                       std::to_string(type));
        }
        std::int32_t headerId = 0, major = 0, minor = 0;
        if (!in_.int32(rootId_, "the root id") || !in_.int32(headerId, "the header id")) {
            return false;
        }
        // The version follows one type byte and two 32-bit ids, so this is offset 9.
        const std::size_t versionAt = in_.offset();
        if (!in_.int32(major, "the major version") || !in_.int32(minor, "the minor version")) {
            return false;
        }
        if (major != 1 || minor != 0) {
            return in_.fail(versionAt, "format version " + std::to_string(major) + "." +
                                           std::to_string(minor) + " is not 1.0");
        }
        return true;
    }

    // Libraries, then the root object's class record.
    bool records(ClassRecord& root) {
        // Any number of libraries may come first, including none. They are collected because the
        // class record refers to its library by id.
        for (;;) {
            const std::size_t at = in_.offset();
            std::uint8_t type = 0;
            if (!in_.byte(type, "the record type")) return false;
            if (type == kBinaryLibrary) {
                if (!library(at)) return false;
            } else if (type == kClassWithMembersAndTypes ||
                       type == kSystemClassWithMembersAndTypes) {
                return classRecord(type == kClassWithMembersAndTypes, root);
            } else if (type > kLastKnownRecordType) {
                return in_.fail(at, "unknown record type " + std::to_string(type));
            } else {
                return in_.fail(at, "record type " + std::to_string(type) +
                                        " is not expected before the root object");
            }
        }
    }

    // at is the offset of the record type byte, already consumed by records(), so a duplicate is
    // reported at the start of its record.
    bool library(std::size_t at) {
        std::int32_t id = 0;
        std::string name;
        if (!in_.int32(id, "the library id") || !in_.string(name, "the library name")) return false;
        if (!libraries_.emplace(id, std::move(name)).second) {
            return in_.fail(at, "library id " + std::to_string(id) + " is declared twice");
        }
        return true;
    }

    bool classRecord(bool inLibrary, ClassRecord& c) {
        const std::size_t idAt = in_.offset();
        std::int32_t objectId = 0;
        if (!in_.int32(objectId, "the object id")) return false;
        // The first object in the stream must be the one the header names as root.
        if (objectId != rootId_) {
            return in_.fail(idAt, "object id " + std::to_string(objectId) + " is not the root id " +
                                      std::to_string(rootId_));
        }
        if (!in_.string(c.name, "the class name")) return false;

        c.countOffset = in_.offset();
        std::int32_t count = 0;
        if (!in_.int32(count, "the member count")) return false;
        // Checked before the cast below, which would turn -1 into a huge size.
        if (count < 0)
            return in_.fail(c.countOffset, "negative member count " + std::to_string(count));
        // Each member takes at least a name length, a type and a primitive type.
        if (static_cast<std::size_t>(count) > in_.left() / 3) {
            return in_.fail(c.countOffset, "member count " + std::to_string(count) +
                                               " does not fit in the " +
                                               std::to_string(in_.left()) + " bytes left");
        }
        c.members.resize(static_cast<std::size_t>(count));
        // The stream groups these fields by sort, not by member: for two members it holds both
        // names, then both binary types, then both primitive types. Hence three loops that cannot
        // be merged.
        for (Member& m : c.members) {
            m.nameOffset = in_.offset();
            if (!in_.string(m.name, "a member name")) return false;
        }
        for (Member& m : c.members) {
            const std::size_t at = in_.offset();
            std::uint8_t binaryType = 0;
            if (!in_.byte(binaryType, "a member's binary type")) return false;
            if (binaryType != kBinaryTypePrimitive) {
                return in_.fail(at, "member " + m.name + " is of binary type " +
                                        std::to_string(binaryType) +
                                        "; only primitive members are read");
            }
        }
        for (Member& m : c.members) {
            m.typeOffset = in_.offset();
            if (!in_.byte(m.primitiveType, "a member's primitive type")) return false;
            if (primitiveSize(m.primitiveType) == 0) {
                return in_.fail(m.typeOffset, "member " + m.name + " is of primitive type " +
                                                  std::to_string(m.primitiveType) +
                                                  ", which is not read");
            }
        }
        // A system class record ends here and leaves c.library empty, which checkShape() later
        // uses to tell the two kinds apart.
        if (!inLibrary) return true;
        const std::size_t libraryAt = in_.offset();
        std::int32_t libraryId = 0;
        if (!in_.int32(libraryId, "the class's library id")) return false;
        const auto found = libraries_.find(libraryId);
        if (found == libraries_.end()) {
            return in_.fail(libraryAt,
                            "library id " + std::to_string(libraryId) + " was not declared");
        }
        c.library = found->second;
        return true;
    }

    // The expected class must have exactly the one DateTime member; other classes may hold any
    // primitive members.
    bool checkShape(const ClassRecord& c) {
        // Another class is no error at this point; parse() reports it as OtherClass once the rest
        // of the stream has proved readable.
        if (c.name != expectedClass_) return true;
        const std::string what = "class " + c.name;
        // Also guarantees the single element that front() takes here and in parse().
        if (c.members.size() != 1) {
            return in_.fail(c.countOffset, what + " has " + std::to_string(c.members.size()) +
                                               " members, expected 1");
        }
        const Member& m = c.members.front();
        if (m.name != expectedMember_) {
            return in_.fail(m.nameOffset, what + " has member " + m.name + ", expected " +
                                              std::string(expectedMember_));
        }
        if (m.primitiveType != kPrimitiveDateTime) {
            return in_.fail(m.typeOffset, "member " + m.name + " is of primitive type " +
                                              std::to_string(m.primitiveType) +
                                              ", expected DateTime (13)");
        }
        // There is no library field to point at in such a record, so the message uses the member
        // count's offset.
        if (!c.library) return in_.fail(c.countOffset, what + " is written as a system class");
        return true;
    }

    bool memberValues(const ClassRecord& c, std::optional<DateTime>& value) {
        // The values of another class are stepped over by size to reach the message end, and value
        // is left empty to tell parse() about it.
        if (c.name != expectedClass_) {
            for (const Member& m : c.members) {
                if (!in_.skip(primitiveSize(m.primitiveType), "a member value")) return false;
            }
            return true;
        }
        const std::size_t at = in_.offset();
        std::uint64_t raw = 0;
        if (!in_.uint64(raw, "the date-time value")) return false;
        const DateTime d = DateTime::fromRaw(raw);
        // Only the 62 tick bits are judged. The kind bits pass through as stored, since all four
        // combinations have a meaning.
        if (!d.isValid()) {
            return in_.fail(at, "date-time ticks " + std::to_string(d.ticks()) +
                                    " are past 9999-12-31T23:59:59.9999999");
        }
        value = d;
        return true;
    }

    bool messageEnd() {
        const std::size_t at = in_.offset();
        std::uint8_t type = 0;
        if (!in_.byte(type, "the message end")) return false;
        if (type != kMessageEnd) {
            return in_.fail(at, "expected the message end (record type 11), found record type " +
                                    std::to_string(type));
        }
        // Leftover bytes make the stream malformed, so Ok means that the whole input was accounted
        // for.
        if (in_.left() > 0) {
            return in_.fail(in_.offset(),
                            std::to_string(in_.left()) + " bytes follow the message end");
        }
        return true;
    }

    Reader in_;
    std::string_view expectedClass_;
    std::string_view expectedMember_;
    std::int32_t rootId_ = 0;
    // Library names by their declared id, filled by library() and looked up by classRecord().
    std::map<std::int32_t, std::string> libraries_;
};

}  // namespace

// Uses a fresh parser for each call, so no state carries over. The result owns its strings and
// does not depend on the input bytes afterwards.
NrbfReadResult readDateTimeRecord(std::span<const std::uint8_t> bytes,
                                  std::string_view expectedClass, std::string_view expectedMember) {
    return StreamParser(bytes, expectedClass, expectedMember).parse();
}

}  // namespace mb
