// Hexadecimal text to bytes and back, for test vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Takes two characters per byte, so "0aff" gives {0x0a, 0xff}; an odd last character is left out
// and empty text gives an empty vector.
inline std::vector<uint8_t> hex(const std::string &text)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back((uint8_t)std::stoi(text.substr(i, 2), nullptr, 16));
    return out;
}

inline std::string to_hex(const uint8_t *data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; i++) {
        // High nibble first: 0x3f adds "3", then "f".
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
