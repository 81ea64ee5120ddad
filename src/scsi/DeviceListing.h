#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The text file "DeviceNames.txt" that lists every device a search questioned.
class CDeviceListing {
  public:
    CDeviceListing() = default;
    ~CDeviceListing();
    CDeviceListing(const CDeviceListing&) = delete;
    CDeviceListing& operator=(const CDeviceListing&) = delete;

    // Creates or empties the file; false with a readable error when it cannot be written.
    bool Open(const std::string& path, std::string& error);
    void WriteDevice(uint8_t adapter, uint8_t target, uint8_t lun, const char* product, const char* vendor,
                     uint8_t type);
    // False when the file could not be written completely.
    bool Close(std::string& error);

  private:
    std::FILE* m_file = nullptr;
    std::string m_path;
};

// One line of the listing: "Ha:%d Ta:%d Lu:%d  DeviceName=%s Manufacturer=%s Typ=%d\n".
// Identification bytes that are not printable ASCII become '?' so that a device cannot put
// control characters into a file or a terminal.
std::string FormatDeviceLine(uint8_t adapter, uint8_t target, uint8_t lun, const char* product,
                             size_t productMax, const char* vendor, size_t vendorMax, uint8_t type);

// Printable copy of at most max bytes of text, ending at the first zero byte.
std::string PrintableIdentification(const char* text, size_t max);
