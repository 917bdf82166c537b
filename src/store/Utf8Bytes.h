#pragma once

// UTF-8 at the byte level, for the decoders of stored and received XML. Inline: they run once
// per byte of every answer of the office server.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Utf8Bytes {

// What readUtf8 gives for an ill-formed sequence; no character has this value.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

inline bool inRange(unsigned char byte, unsigned char low, unsigned char high)
{
    return byte >= low && byte <= high;
}

// Reads the UTF-8 sequence at pos and moves past it. An ill-formed sequence gives kInvalid
// and moves past its lead and those of its bytes that could still have begun a valid one, so
// one bad sequence costs one character. Overlong forms and surrogates are ill-formed.
inline char32_t readUtf8(std::string_view s, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 1;
        c = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 2;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 3;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return kInvalid;
    }
    for (int i = 0; i < length; ++i, low = 0x80, high = 0xBF) {
        if (pos >= s.size() || !inRange(static_cast<unsigned char>(s[pos]), low, high))
            return kInvalid;
        c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return c;
}

// Texts are mostly ASCII: eight bytes are looked at in one go where they can be.
inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;

inline std::uint64_t wordAt(std::string_view s, std::size_t pos)
{
    std::uint64_t word = 0;
    std::memcpy(&word, s.data() + pos, sizeof word);
    return word;
}

// False only when none of the eight bytes is below 0x20 or above 0x7F.
inline bool mayHoldControlOrHigh(std::uint64_t word)
{
    return ((word - kEachByte * 0x20) | word) & kHighBits;
}

// Whether any of the eight bytes is the given one.
inline bool holdsByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (kEachByte * byte);
    return (x - kEachByte) & ~x & kHighBits;
}

inline bool isValidUtf8(std::string_view s)
{
    for (std::size_t pos = 0; pos < s.size();) {
        if (pos + 8 <= s.size() && !(wordAt(s, pos) & kHighBits)) {
            pos += 8;
            continue;
        }
        if (readUtf8(s, pos) == kInvalid)
            return false;
    }
    return true;
}

inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace Utf8Bytes
