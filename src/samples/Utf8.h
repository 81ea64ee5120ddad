#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The code point of the UTF-8 character that starts at text[i], and its length in bytes. The length is 0
// when the bytes there are no whole UTF-8 character in its shortest form (a stray or cut-off byte).
uint32_t DecodeUtf8(const std::string& text, size_t i, size_t& length);
