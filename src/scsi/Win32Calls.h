#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The few Win32 calls of the SCSI pass-through backend, behind an interface of our own so that tests
// can answer them. Handles are the HANDLE values of Windows; kInvalidWin32Handle is INVALID_HANDLE_VALUE.
using Win32Handle = void*;
inline const Win32Handle kInvalidWin32Handle =
    reinterpret_cast<Win32Handle>(intptr_t(-1)); // NOLINT(performance-no-int-to-ptr): Windows' own value

class IWin32Calls {
  public:
    virtual ~IWin32Calls() = default;
    // CreateFileW with no security attributes and no template.
    virtual Win32Handle OpenFile(const std::wstring& name, uint32_t access, uint32_t share,
                                 uint32_t disposition, uint32_t flags) = 0;
    // DeviceIoControl without OVERLAPPED: synchronous.
    virtual bool IoControl(Win32Handle handle, uint32_t code, void* in, uint32_t inSize, void* out,
                           uint32_t outSize, uint32_t& returned) = 0;
    virtual bool Close(Win32Handle handle) = 0;
    // GetLastError right after the failed call.
    virtual uint32_t LastError() = 0;
    // FormatMessage's text for an error, in UTF-8 without the trailing line end ("" when there is none).
    virtual std::string ErrorText(uint32_t error) = 0;
};

// The real calls (Windows builds only).
std::shared_ptr<IWin32Calls> CreateSystemWin32Calls();
