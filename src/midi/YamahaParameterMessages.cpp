#include "midi/YamahaParameterMessages.h"

namespace yamaha {

std::vector<uint8_t> EncodeNibbles(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(uint8_t(b >> 4));
        out.push_back(uint8_t(b & 0x0F));
    }
    return out;
}

bool DecodeNibbles(const uint8_t* data, size_t size, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (size % 2 != 0) return false;
    for (size_t i = 0; i < size; i += 2) {
        if (data[i] > 0x0F || data[i + 1] > 0x0F) return false;
        bytes.push_back(uint8_t((data[i] << 4) | data[i + 1]));
    }
    return true;
}

std::vector<uint8_t> ValueBytes(int64_t value, size_t size) {
    std::vector<uint8_t> out(size);
    const auto raw = uint64_t(value);
    for (size_t i = 0; i < size; ++i)
        out[size - 1 - i] = uint8_t(raw >> (8 * i));
    return out;
}

int64_t ValueFromBytes(const std::vector<uint8_t>& bytes, bool isSigned) {
    if (bytes.empty() || bytes.size() > 4) return 0;
    uint64_t raw = 0;
    for (uint8_t b : bytes)
        raw = (raw << 8) | b;
    const unsigned bits = unsigned(bytes.size() * 8);
    if (isSigned && (raw >> (bits - 1)) != 0) return int64_t(raw) - (int64_t(1) << bits);
    return int64_t(raw);
}

bool ObjectName(const std::string& name, char pad, std::string& out) {
    out.clear();
    if (name.size() > kNameLength) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E || c == '\\') return false;
    }
    out = name;
    out.resize(kNameLength, pad);
    return true;
}

std::vector<uint8_t> EncodeObjectSelect(uint8_t device, const std::string& name16, uint8_t type) {
    std::vector<uint8_t> m = {0xF0, kManufacturer, uint8_t(kStatusChange | (device & 0x0F)), kParameterModel,
                              kObjectSelect};
    for (size_t i = 0; i < kNameLength; ++i)
        m.push_back(i < name16.size() ? uint8_t(name16[i] & 0x7F) : uint8_t(' '));
    m.push_back(uint8_t(type & 0x7F));
    m.push_back(0xF7);
    return m;
}

std::vector<uint8_t> EncodeObjectEdit(uint8_t device, const ParameterNumber& number,
                                      const std::vector<uint8_t>& value) {
    std::vector<uint8_t> m = {0xF0, kManufacturer, uint8_t(kStatusChange | (device & 0x0F)), kParameterModel,
                              kObjectEdit};
    for (uint8_t p : number)
        m.push_back(uint8_t(p & 0x7F));
    for (uint8_t nibble : EncodeNibbles(value))
        m.push_back(nibble);
    m.push_back(0xF7);
    return m;
}

std::vector<uint8_t> EncodeObjectRequest(uint8_t device, const ParameterNumber& number) {
    std::vector<uint8_t> m = {0xF0, kManufacturer, uint8_t(kStatusRequest | (device & 0x0F)), kParameterModel,
                              kObjectEdit};
    for (uint8_t p : number)
        m.push_back(uint8_t(p & 0x7F));
    m.push_back(0xF7);
    return m;
}

namespace {

bool FamilyHeader(const std::vector<uint8_t>& m, uint8_t statusHigh, uint8_t& device) {
    if (m.size() < 6 || m.front() != 0xF0 || m.back() != 0xF7 || m[1] != kManufacturer ||
        (m[2] & 0xF0) != statusHigh || m[3] != kParameterModel)
        return false;
    for (size_t i = 1; i + 1 < m.size(); ++i)
        if (m[i] & 0x80) return false;
    device = m[2] & 0x0F;
    return true;
}

} // namespace

bool DecodeParameterChange(const std::vector<uint8_t>& m, ParameterChange& out) {
    out = ParameterChange{};
    if (!FamilyHeader(m, kStatusChange, out.device)) return false;
    out.kind = m[4];
    if (out.kind == kObjectSelect) {
        if (m.size() != 5 + kNameLength + 2) return false;
        out.name.assign(m.begin() + 5, m.begin() + 5 + std::ptrdiff_t(kNameLength));
        out.type = m[5 + kNameLength];
        return true;
    }
    if (out.kind != kObjectEdit && out.kind != kSystemParameter) return false;
    // Six parameter numbers, at least one value byte in two nibbles, F7.
    if (m.size() < 5 + 6 + 2 + 1) return false;
    for (size_t i = 0; i < 6; ++i)
        out.number[i] = m[5 + i];
    return DecodeNibbles(m.data() + 11, m.size() - 12, out.value);
}

bool DecodeParameterRequest(const std::vector<uint8_t>& m, ParameterRequest& out) {
    out = ParameterRequest{};
    if (!FamilyHeader(m, kStatusRequest, out.device)) return false;
    out.kind = m[4];
    if ((out.kind != kObjectEdit && out.kind != kSystemParameter) || m.size() != 12) return false;
    for (size_t i = 0; i < 6; ++i)
        out.number[i] = m[5 + i];
    return true;
}

} // namespace yamaha
