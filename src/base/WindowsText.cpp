/*
 * Each conversion calls Win32 twice, first without a buffer to learn the length, then to fill a
 * string of exactly that size. Empty input, input longer than the int the calls take, and a failed
 * call all give an empty string.
 */
#include "base/WindowsText.h"

#include <climits>

#include <windows.h>

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    // With an explicit length no terminator is counted, and NULs inside the text are kept.
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const wchar_t* text, size_t length) {
    if (text == nullptr || length == 0 || length > INT_MAX) return {};
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string Utf8FromWide(const std::wstring& text) {
    return Utf8FromWide(text.data(), text.size());
}
