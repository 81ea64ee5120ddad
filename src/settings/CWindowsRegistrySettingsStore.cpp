/*
 * Reads and writes settings as values under HKEY_CURRENT_USER, with one subkey per section,
 * converting between the callers' UTF-8 and the wide strings of the registry calls. Each read or
 * write opens its own handle and closes it before returning, so no handle is kept between calls. A
 * failed read shows only in the result, whereas a failed write leaves a sentence in m_writeError,
 * because WriteValue returns nothing. Stored numbers become decimal text, the form that
 * GetProfileInt parses.
 */
#include "settings/CWindowsRegistrySettingsStore.h"

#include <vector>

#include <windows.h>

#include "base/WindowsText.h"

namespace {

// Longer values are not ours: the profile helpers refuse texts of that size anyway.
constexpr DWORD kMaxValueBytes = 64 * 1024;

std::wstring SubKey(const std::string& key, const std::string& section) {
    return WideFromUtf8(key + "\\" + section);
}

} // namespace

CWindowsRegistrySettingsStore::CWindowsRegistrySettingsStore(std::string key) : m_key(std::move(key)) {}

std::string CWindowsRegistrySettingsStore::Location() const {
    return "HKEY_CURRENT_USER\\" + m_key;
}

bool CWindowsRegistrySettingsStore::ReadValue(const std::string& section, const std::string& key,
                                              std::string& value) const {
    HKEY handle = nullptr;
    // A section that was never written has no subkey, so the open fails and the setting counts as
    // absent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(m_key, section).c_str(), 0, KEY_QUERY_VALUE, &handle) !=
        ERROR_SUCCESS)
        return false;
    const std::wstring name = WideFromUtf8(key);
    DWORD type = 0;
    DWORD size = 0;
    bool found = false;
    // The first query passes no buffer and yields only the type and the size in bytes, so an
    // oversized value is turned down before memory is allocated for it.
    if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        size <= kMaxValueBytes) {
        // Room for a terminator the value may lack, and for a value that grew since it was measured.
        std::vector<BYTE> data(size + 2 * sizeof(wchar_t), 0);
        DWORD got = DWORD(data.size());
        // got goes in as the capacity of the buffer and comes back as the bytes stored. A value
        // that has outgrown the spare room makes the call fail and reads as absent.
        if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, data.data(), &got) == ERROR_SUCCESS &&
            got <= data.size()) {
            if (type == REG_SZ || type == REG_EXPAND_SZ) {
                const auto* text = reinterpret_cast<const wchar_t*>(data.data());
                // Registry strings may end with no terminator or with several, so the length comes
                // from the byte count: 8 bytes holding "abc" and a zero give 4, which the loop
                // cuts to 3.
                size_t length = got / sizeof(wchar_t);
                while (length > 0 && text[length - 1] == L'\0')
                    --length;
                value = Utf8FromWide(text, length);
                found = true;
            } else if (type == REG_DWORD && got == sizeof(DWORD)) {
                DWORD number = 0;
                memcpy(&number, data.data(), sizeof number);
                // Read as signed, so that 0xFFFFFFFF becomes "-1", which fits an int, and not
                // "4294967295", which GetProfileInt would refuse.
                value = std::to_string(static_cast<int32_t>(number));
                found = true;
            } else if (type == REG_QWORD && got == sizeof(uint64_t)) {
                int64_t number = 0;
                memcpy(&number, data.data(), sizeof number);
                value = std::to_string(number);
                found = true;
            }
        }
    }
    RegCloseKey(handle);
    return found;
}

void CWindowsRegistrySettingsStore::WriteValue(const std::string& section, const std::string& key,
                                               const std::string& value) {
    HKEY handle = nullptr;
    // Creates the section's subkey if it is missing and opens it otherwise, so a first write needs
    // no setup.
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(m_key, section).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (status == ERROR_SUCCESS) {
        const std::wstring text = WideFromUtf8(value);
        // The size is in bytes and includes the terminator: "10" is stored as (2 + 1) * 2 = 6
        // bytes.
        status = RegSetValueExW(handle, WideFromUtf8(key).c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(text.c_str()),
                                DWORD((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    if (status == ERROR_SUCCESS) return;
    wchar_t* message = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through this argument, hence the cast. If it has no text for the status, message stays null
    // and the bare number is reported.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, DWORD(status), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string why = message ? Utf8FromWide(message) : "Windows error " + std::to_string(status);
    if (message) LocalFree(message);
    // System messages end in a line break, which would otherwise end up inside the caller's
    // output.
    while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
        why.pop_back();
    m_writeError = "cannot write " + key + " in " + Location() + "\\" + section + ": " + why;
}
