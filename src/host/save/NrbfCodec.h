#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/save/DateTime.h"

namespace mb {

// The save file is a .NET binary-serializer stream ([MS-NRBF]) holding one object: a class with a
// single date-time member. These functions write and read exactly that record over bytes.

// The library name the app writes into the BinaryLibrary record.
inline constexpr std::string_view kMusicBoxLibraryName =
    "MusicBox, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

struct DateTimeRecord {
    std::string libraryName;
    std::string className;
    std::string memberName;
    DateTime value;

    bool operator==(const DateTimeRecord&) const = default;
};

// Header, library, class with its one DateTime member, the value, message end.
std::vector<std::uint8_t> writeDateTimeRecord(const DateTimeRecord& record);

struct NrbfReadResult {
    enum class Status {
        Ok,          // record holds what the stream says
        OtherClass,  // a well-formed stream whose root object is of another class
        Malformed,   // anything else
    };
    Status status = Status::Malformed;
    // Ok: the whole record. OtherClass: className (and libraryName, if it has one) of the object
    // found.
    DateTimeRecord record;
    // Malformed: where and what, e.g. "offset 17: library name of 67 bytes runs past the end (3
    // left)". OtherClass: which class was found instead. Ok: empty.
    std::string error;
};

// Reads a stream whose root object is of class expectedClass with the single DateTime member
// expectedMember, in a library of any name. Never throws on bad input; what it allocates stays in
// proportion to the input size.
NrbfReadResult readDateTimeRecord(std::span<const std::uint8_t> bytes,
                                  std::string_view expectedClass, std::string_view expectedMember);

}  // namespace mb
