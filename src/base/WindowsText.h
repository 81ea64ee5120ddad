#pragma once

#include <string>

// UTF-8 text to and from the UTF-16 of the wide Win32 calls (Windows builds only).
// Invalid sequences become U+FFFD rather than failing: a name is still shown, and a file that
// cannot be named simply does not open.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text, size_t length);
