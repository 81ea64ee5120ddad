#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The A-series parameter change family (F0 43 .n 58 ...): object select by name and type, object edit,
// and the parameter request that the sampler answers with a parameter change. Every internal byte
// travels as two nibble bytes, the upper nibble first; values of several bytes are big-endian inside.
namespace yamaha {

inline constexpr uint8_t kManufacturer = 0x43;
inline constexpr uint8_t kParameterModel = 0x58;
inline constexpr uint8_t kObjectSelect = 0x00;
inline constexpr uint8_t kObjectEdit = 0x01;
inline constexpr uint8_t kSystemParameter = 0x02;
inline constexpr uint8_t kStatusChange = 0x10;  // parameter change, | n
inline constexpr uint8_t kStatusRequest = 0x30; // parameter request, | n
inline constexpr uint8_t kTypeSample = 16;
inline constexpr size_t kNameLength = 16;

using ParameterNumber = std::array<uint8_t, 6>; // P1 to P6

// Each byte as two MIDI data bytes, upper nibble first.
std::vector<uint8_t> EncodeNibbles(const std::vector<uint8_t>& bytes);
// The reverse; false when a byte is above 0F or the count is odd.
bool DecodeNibbles(const uint8_t* data, size_t size, std::vector<uint8_t>& bytes);

// A value of `size` bytes (1, 2 or 4), big-endian, two's complement for negative values.
std::vector<uint8_t> ValueBytes(int64_t value, size_t size);
int64_t ValueFromBytes(const std::vector<uint8_t>& bytes, bool isSigned);

// The name as 16 characters, shorter names filled with pad; false when it holds a character the sampler
// does not take in names (outside 20-7E, or a backslash) or is longer than 16.
bool ObjectName(const std::string& name, char pad, std::string& out);

std::vector<uint8_t> EncodeObjectSelect(uint8_t device, const std::string& name16, uint8_t type);
std::vector<uint8_t> EncodeObjectEdit(uint8_t device, const ParameterNumber& number,
                                      const std::vector<uint8_t>& value);
std::vector<uint8_t> EncodeObjectRequest(uint8_t device, const ParameterNumber& number);

// A parameter change as read from the port.
struct ParameterChange {
    uint8_t device = 0; // n
    uint8_t kind = 0;   // kObjectSelect, kObjectEdit, kSystemParameter ...
    std::string name;   // object select: the 16 characters
    uint8_t type = 0;   // object select: the object type
    ParameterNumber number{};
    std::vector<uint8_t> value; // object edit / system parameter: the internal bytes
};

// false when the SysEx is no well-formed parameter change (wrong maker, length, nibbles ...).
bool DecodeParameterChange(const std::vector<uint8_t>& sysex, ParameterChange& out);

struct ParameterRequest {
    uint8_t device = 0;
    uint8_t kind = 0; // kObjectEdit (object parameter) or kSystemParameter
    ParameterNumber number{};
};
bool DecodeParameterRequest(const std::vector<uint8_t>& sysex, ParameterRequest& out);

} // namespace yamaha
