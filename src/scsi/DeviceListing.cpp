/*
 * Writes a text file with one line per questioned device, replacing unprintable bytes on the way.
 * Open first closes a file still open, and WriteDevice does nothing while none is open. Write
 * errors are not reported line by line; they come out together when Close is called.
 */
#include "scsi/DeviceListing.h"

#include <cerrno>
#include <cstring>

#include "base/Utf8Path.h"

std::string PrintableIdentification(const char* text, size_t max) {
    std::string out;
    if (text == nullptr) return out;
    // The limit is tested before the byte is read, so a field that fills its buffer needs no zero
    // byte.
    for (size_t i = 0; i < max && text[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The bytes 0x41 0x1B become "A?".
        out += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
    }
    return out;
}

std::string FormatDeviceLine(uint8_t adapter, uint8_t target, uint8_t lun, const char* product,
                             size_t productMax, const char* vendor, size_t vendorMax, uint8_t type) {
    std::string name = PrintableIdentification(product, productMax);
    std::string maker = PrintableIdentification(vendor, vendorMax);
    char line[256];
    std::snprintf(line, sizeof line, "Ha:%d Ta:%d Lu:%d  DeviceName=%s Manufacturer=%s Typ=%d\n", adapter,
                  target, lun, name.c_str(), maker.c_str(), type);
    return line;
}

CDeviceListing::~CDeviceListing() {
    std::string ignored;
    Close(ignored);
}

bool CDeviceListing::Open(const std::string& path, std::string& error) {
    std::string ignored;
    Close(ignored);
    m_path = path;
    m_file = OpenUtf8File(path, "w");
    if (m_file == nullptr) {
        error = "cannot write the device listing " + path + ": " + std::strerror(errno) +
                " (choose a folder you can write to)";
        return false;
    }
    return true;
}

void CDeviceListing::WriteDevice(uint8_t adapter, uint8_t target, uint8_t lun, const char* product,
                                 const char* vendor, uint8_t type) {
    if (m_file == nullptr) return;
    // Inquiry hands 20- and 12-byte buffers.
    std::string line = FormatDeviceLine(adapter, target, lun, product, 20, vendor, 12, type);
    std::fputs(line.c_str(), m_file);
}

bool CDeviceListing::Close(std::string& error) {
    if (m_file == nullptr) return true;
    // The error flag must be read before fclose ends the stream. fclose writes out what is still
    // buffered, so a full disk may show only there.
    bool ok = std::ferror(m_file) == 0;
    if (std::fclose(m_file) != 0) ok = false;
    m_file = nullptr;
    if (!ok) error = "the device listing " + m_path + " could not be written completely";
    return ok;
}
