#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mb {

// The 64-bit FNV-1a hash (Fowler-Noll-Vo, the 1a variant: each byte is xored in, then the hash
// is multiplied by the FNV prime). Quick, and good enough to tell values apart, but not a
// cryptographic hash. Its digests name files kept between runs (the clip cache's), so the
// constants and the byte order fed in must never change.
class Fnv1a {
public:
    static constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;

    constexpr Fnv1a& addByte(unsigned char byte) {
        hash_ = (hash_ ^ byte) * kPrime;
        return *this;
    }
    constexpr Fnv1a& add(std::string_view text) {
        for (const char c : text) addByte(static_cast<unsigned char>(c));
        return *this;
    }
    // The object representation of a value, byte by byte as it lies in memory: for plain values
    // without padding, hashed within one run (the bytes differ between machines).
    Fnv1a& addBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) addByte(bytes[i]);
        return *this;
    }
    constexpr std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = kOffsetBasis;
};

// The 64-bit FNV-1a digest of a text.
constexpr std::uint64_t fnv1a(std::string_view text) {
    return Fnv1a().add(text).value();
}

}  // namespace mb
