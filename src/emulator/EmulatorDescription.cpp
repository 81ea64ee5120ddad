#include "emulator/EmulatorDescription.h"
#include "base/AsciiText.h"

#include <charconv>
#include <utility>

namespace {

// N separators give N+1 parts, empty ones included, so the result is never an empty vector: ""
// gives one empty part. The callers rely on this when they read parts[0] or count the parts of an
// address.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The whole text must be one unsigned decimal number: std::from_chars takes no leading blank or
// plus sign, a minus sign fails for an unsigned type, and the comparison with end refuses trailing
// characters. The limit is checked last, so value may be changed even on false: "300" with a
// maximum of 255 leaves 300 in it.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value <= max;
}

// Four hexadecimal digits.
bool ParseHex(const std::string& text, uint64_t& value) {
    if (text.size() != 4) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    return ec == std::errc() && ptr == end;
}

bool ParseModel(const std::string& name, EmulatedModel& model) {
    std::string lower = AsciiLower(name);
    if (lower == "a3000")
        model = EmulatedModel::A3000;
    else if (lower == "a4000")
        model = EmulatedModel::A4000;
    else if (lower == "a5000")
        model = EmulatedModel::A5000;
    else if (lower == "disk")
        model = EmulatedModel::Disk;
    else
        return false;
    return true;
}

bool ParseWhere(const std::string& text, FaultWhere& where) {
    uint64_t packet = 0;
    if (text == "identify")
        where.point = FaultPoint::MasterIdentify;
    else if (text == "sampleheader" || text == "header")
        where.point = FaultPoint::SampleHeader;
    else if (text == "begin")
        where.point = FaultPoint::BeginTransfer;
    else if (text == "packet")
        where.point = FaultPoint::AnyPacket;
    else if (text == "headerrequest")
        where.point = FaultPoint::HeaderRequest;
    else if (text.rfind("headerrequest=", 0) == 0 && ParseNumber(text.substr(14), 0xFFFFFF, packet)) {
        where.point = FaultPoint::HeaderRequestOf;
        where.packet = uint32_t(packet);
    } else if (text == "next")
        where.point = FaultPoint::AnyNextPacket;
    else if (text.rfind("next=", 0) == 0 && ParseNumber(text.substr(5), 0xFFFFFF, packet)) {
        where.point = FaultPoint::NextPacket;
        where.packet = uint32_t(packet);
    } else if (text == "rename")
        where.point = FaultPoint::SampleName;
    else if (text == "delete")
        where.point = FaultPoint::DeleteSample;
    else if (ParseNumber(text, 0xFFFFFF, packet)) {
        where.point = FaultPoint::Packet;
        where.packet = uint32_t(packet);
    } else
        return false;
    return true;
}

enum class Parsed { No, Yes, Bad };

// The sampler's own switches and sizes ("bulkprotect", "memory=1000"): no fault, and never at a place.
Parsed ParseSetting(const std::string& name, const std::string& value, SamplerConfig& config,
                    std::string& why) {
    struct Flag {
        const char* name;
        const char* value;
        bool SamplerConfig::*member;
    };
    static const Flag kFlags[] = {{"bulkprotect", "", &SamplerConfig::bulkProtect},
                                  {"inuse", "", &SamplerConfig::inUse},
                                  {"quirk-lose4", "", &SamplerConfig::quirkLose4},
                                  {"loopend", "after", &SamplerConfig::loopEndAfter},
                                  {"names", "numbered", &SamplerConfig::numberedNames}};
    for (const Flag& flag : kFlags) {
        if (name != flag.name || value != flag.value) continue;
        config.*flag.member = true;
        return Parsed::Yes;
    }
    uint64_t number = 0;
    if (name == "packetlen") {
        if (!ParseNumber(value, 0xFFFFFF, number))
            why = "packetlen needs a number from 0 to 16777215";
        else
            config.packetLength = uint32_t(number);
    } else if (name == "samples") {
        if (!ParseNumber(value, 0xFFFFFF, number) || number == 0)
            why = "samples needs a count from 1 to 16777215";
        else
            config.sampleNumbers = uint32_t(number);
    } else if (name == "memory") {
        if (!ParseNumber(value, UINT64_MAX, number))
            why = "memory needs a number of bytes";
        else
            config.memoryBytes = number;
    } else {
        return Parsed::No;
    }
    return why.empty() ? Parsed::Yes : Parsed::Bad;
}

// What the fault does; false with why when the name or its value is none.
bool ParseFaultKind(const std::string& name, const std::string& value, SamplerFault& fault,
                    std::string& why) {
    uint64_t number = 0;
    if (name == "wait") {
        if (!ParseNumber(value, 1000000, number)) {
            why = "wait needs a count, e.g. wait=2";
            return false;
        }
        fault.kind = FaultKind::Wait;
        fault.count = uint32_t(number);
        return true;
    }
    if (name == "reject" && !value.empty()) {
        // reject=0020/0004: that rejection code and sub-code (hexadecimal).
        const size_t slash = value.find('/');
        uint64_t sub = 0;
        if (slash == std::string::npos || !ParseHex(value.substr(0, slash), number) ||
            !ParseHex(value.substr(slash + 1), sub)) {
            why = "reject needs a code and sub-code, e.g. reject=0020/0004";
            return false;
        }
        fault.kind = FaultKind::Reject;
        fault.count = uint32_t(number << 16 | sub);
        return true;
    }
    if (!value.empty()) {
        why = "unknown fault or stray value";
        return false;
    }
    static const std::pair<const char*, FaultKind> kKinds[] = {{"nak", FaultKind::Nak},
                                                               {"abort", FaultKind::Abort},
                                                               {"eop", FaultKind::EndOfProcedure},
                                                               {"unknown", FaultKind::Unknown},
                                                               {"reject", FaultKind::Reject},
                                                               {"checkcondition", FaultKind::CheckCondition},
                                                               {"timeout", FaultKind::Timeout},
                                                               {"vanish", FaultKind::Vanish},
                                                               {"wrongpacket", FaultKind::WrongPacket},
                                                               {"short", FaultKind::Short},
                                                               {"unitattention", FaultKind::UnitAttention}};
    for (const auto& [kindName, kind] : kKinds) {
        if (name != kindName) continue;
        fault.kind = kind;
        // A plain reject is the bulk protection's.
        if (kind == FaultKind::Reject) fault.count = 0x00020002;
        return true;
    }
    why = "unknown fault";
    return false;
}

bool ParseFault(const std::string& raw, SamplerConfig& config, std::string& error) {
    std::string text = AsciiLower(TrimSpace(raw));
    std::string name = text;
    std::string where;
    if (size_t at = text.find('@'); at != std::string::npos) {
        name = text.substr(0, at);
        where = text.substr(at + 1);
    }
    std::string value;
    if (size_t eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
    }
    auto bad = [&](const std::string& why) {
        error = "fault \"" + raw + "\": " + why;
        return false;
    };
    if (ParseMidiOption(name, value, where, config.midi, error)) return error.empty() ? true : bad(error);
    std::string why;
    if (where.empty()) {
        const Parsed setting = ParseSetting(name, value, config, why);
        if (setting != Parsed::No) return setting == Parsed::Yes || bad(why);
    }
    SamplerFault fault;
    if (!ParseFaultKind(name, value, fault, why)) return bad(why);
    if (where.empty()) {
        // Wait and a unit attention may strike anywhere (a unit attention only once).
        if (fault.kind != FaultKind::Wait && fault.kind != FaultKind::UnitAttention)
            return bad("needs a place, e.g. @3 or @sampleheader");
    } else if (!ParseWhere(where, fault.where)) {
        return bad("unknown place (identify, sampleheader, begin, packet, a packet number, headerrequest, "
                   "headerrequest=K, next, next=K, rename or delete)");
    }
    config.faults.push_back(fault);
    return true;
}

bool ParseAddress(const std::string& text, EmulatedDeviceEntry& entry) {
    std::vector<std::string> parts = Split(text, ':');
    uint64_t v[4] = {};
    const uint64_t limits[4] = {15, 7, 15, 7};
    if (parts.size() < 2 || parts.size() > 4) return false;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!ParseNumber(TrimSpace(parts[i]), 255, v[i])) return false;
    }
    uint64_t adapter = v[0], path = 0, target = v[1], lun = 0;
    if (parts.size() == 3) lun = v[2];
    if (parts.size() == 4) {
        path = v[1];
        target = v[2];
        lun = v[3];
    }
    if (adapter > limits[0] || path > limits[1] || target > limits[2] || lun > limits[3]) return false;
    entry.adapter = uint8_t(adapter);
    entry.path = uint8_t(path);
    entry.target = uint8_t(target);
    entry.lun = uint8_t(lun);
    return true;
}

} // namespace

uint32_t DefaultPacketLength(EmulatedModel model) {
    return model == EmulatedModel::A3000 ? 2048 : 4096;
}

bool ParseEmulatorDescription(const std::string& text, EmulatorDescription& out, std::string& error) {
    out = EmulatorDescription{};
    error.clear();
    EmulatorDescription result;
    for (const std::string& rawItem : Split(text, ',')) {
        std::string item = TrimSpace(rawItem);
        if (item.empty()) continue;
        if (AsciiLower(item).rfind("adapters=", 0) == 0) {
            uint64_t count = 0;
            if (!ParseNumber(item.substr(9), 16, count) || count == 0) {
                error = "\"" + item + "\": adapters needs a number from 1 to 16";
                return false;
            }
            result.adapters = uint8_t(count);
            continue;
        }
        std::vector<std::string> parts = Split(item, '+');
        std::string head = TrimSpace(parts[0]);
        EmulatedDeviceEntry entry;
        std::string modelName = head;
        bool addressGiven = false;
        if (size_t eq = head.find('='); eq != std::string::npos) {
            if (!ParseAddress(TrimSpace(head.substr(0, eq)), entry)) {
                error = "\"" + item +
                        "\": the address must be A:T, A:T:L or A:P:T:L (adapter up to 15, "
                        "path up to 7, target up to 15, LUN up to 7)";
                return false;
            }
            modelName = TrimSpace(head.substr(eq + 1));
            addressGiven = true;
        }
        if (!ParseModel(modelName, entry.config.model)) {
            error = "\"" + item;
            error.append("\": unknown model \"").append(modelName).append("\" (A3000, A4000, A5000 or disk)");
            return false;
        }
        const bool disk = entry.config.model == EmulatedModel::Disk;
        if (!addressGiven) entry.target = disk ? 0 : 5;
        entry.config.packetLength = DefaultPacketLength(entry.config.model);
        for (size_t i = 1; i < parts.size(); ++i) {
            if (disk) {
                error = "\"" + item + "\": a disk takes no faults";
                return false;
            }
            if (!ParseFault(parts[i], entry.config, error)) {
                error.insert(0, "\"" + item + "\": ");
                return false;
            }
        }
        for (const auto& other : result.devices) {
            if (other.adapter == entry.adapter && other.target == entry.target && other.lun == entry.lun) {
                error = "\"" + item + "\": two devices at the same address";
                return false;
            }
        }
        result.devices.push_back(entry);
    }
    if (result.devices.empty()) {
        error = "the description names no device (e.g. \"0:5=A3000,0:0=disk\")";
        return false;
    }
    out = std::move(result);
    return true;
}

const char* EmulatorDescriptionHelp() {
    return "Emulated bus: items separated by commas, each [ADDRESS=]MODEL[+FAULT...]\n"
           "  ADDRESS  A:T, A:T:L or A:P:T:L (adapter, path, target, LUN); a lone sampler is 0:5, a disk "
           "0:0\n"
           "  MODEL    A3000, A4000, A5000 or disk; \"adapters=N\" adds empty adapters\n"
           "  FAULT    bulkprotect, inuse, quirk-lose4, loopend=after, names=numbered, packetlen=N,\n"
           "           memory=BYTES, wait=N[@WHERE],\n"
           "           nak@WHERE, abort@WHERE, eop@WHERE, unknown@WHERE, reject[=CCCC/SSSS]@WHERE,\n"
           "           checkcondition@WHERE,\n"
           "           timeout@WHERE, vanish@WHERE, unitattention[@WHERE] (once), samples=N,\n"
           "           wrongpacket@WHERE, short@WHERE\n"
           "  MIDI     midi-device=N|off, midi-unplugged, identity8, namepad=zero, replyselect,\n"
           "           protectedits, crossing=clamp, smdimidi, sds-openloop, sds-allcall, sds-noallcall,\n"
           "           sdsname=plain, sds-nak=K (the other reading of what the MIDI documents leave open)\n"
           "  WHERE    identify, sampleheader, begin, packet (every data packet) or a packet number;\n"
           "           headerrequest[=K] (of sample K), next (every Send Next Packet) or next=K, rename, "
           "delete\n"
           "  Example  0:5=A3000+wait=2+nak@3,0:0=disk\n";
}
