#pragma once

#include <cstdint>

// The parts of the .NET binary-serializer stream format ([MS-NRBF]) that the save file's reader
// and writer share.
namespace mb::nrbf {

// Record types.
inline constexpr std::uint8_t kSerializationHeader = 0;
inline constexpr std::uint8_t kSystemClassWithMembersAndTypes = 4;
inline constexpr std::uint8_t kClassWithMembersAndTypes = 5;
inline constexpr std::uint8_t kMessageEnd = 11;
inline constexpr std::uint8_t kBinaryLibrary = 12;
inline constexpr std::uint8_t kLastKnownRecordType = 22;

inline constexpr std::uint8_t kBinaryTypePrimitive = 0;
inline constexpr std::uint8_t kPrimitiveDateTime = 13;

}  // namespace mb::nrbf
