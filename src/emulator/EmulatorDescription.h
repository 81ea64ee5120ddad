#pragma once

// The text that builds an emulated bus, e.g. "0:5=A3000+wait=2,0:0=disk".
//
//   description := item ("," item)*
//   item        := "adapters=" N                   at least N adapters (default: highest used + 1)
//                | [address "="] model ("+" fault)*
//   address     := A:T | A:T:L | A:P:T:L           adapter, path (bus), target, LUN
//   model       := A3000 | A4000 | A5000 | disk     a lone sampler is 0:5, a lone disk 0:0
//   fault       := bulkprotect                     Sample Header answered by Message Reject
//                | inuse                           another program holds the device's lock
//                | quirk-lose4                     loses the last 4 frames of a sample not looped whole
//                | loopend=after                   reads a loop end as the position after the loop's last
//                                                  frame (keeps and reports one less); by default it is
//                                                  the last frame, as Kestrova sends it
//                | names=numbered                  names a sample it receives "SMDI nnnnn" instead of the
//                                                  header's name (nothing says which a real one does)
//                | packetlen=N                     announced packet length (A3000 2048, others 4096)
//                | memory=N                        sample memory in bytes (0020/0004 beyond it)
//                | wait=N[@where]                  N Wait replies before each answer (or only there)
//                | nak@where | abort@where         NAK / Abort Procedure instead of the answer
//                | eop@where                       End of Procedure instead of the answer (the sample
//                                                  is not kept)
//                | unknown@where | reject@where    an unlisted code / Message Reject 0002/0002 instead
//                | reject=CCCC/SSSS@where          Message Reject with that code and sub-code (hex)
//                | checkcondition@where            CHECK CONDITION, HARDWARE ERROR (asc 44h) on that SEND
//                | timeout@where                   that SEND fails in the transport (nothing taken)
//                | vanish@where                    from that SEND on, the device is gone
//                | samples=N                       sample numbers 1 to N (0020/0000 outside them)
//                | wrongpacket@where               the Data Packet sent back carries the next number
//                | short@where                     the sample's data ends with that packet (half of it);
//                                                  at headerrequest: a Sample Header cut short
//                | unitattention[@where]           UNIT ATTENTION (asc 29h, power on or reset) on the first
//                                                  such SEND, which is not taken in; once only
//                | midi option                     how its MIDI side reads what the documents leave open
//                                                  (see EmulatedMidiConfig.h)
//   where       := identify | sampleheader | begin | packet | K
//                  (Master Identify, Sample Header, Begin Sample Transfer, any or the K-th Data Packet)
//                | headerrequest | next | next=K | rename | delete
//                  (Sample Header Request, any or the K-th Send Next Packet, Sample Name, Delete Sample)
// Names are case-insensitive; blanks around items are ignored.

#include <cstdint>
#include <string>
#include <vector>

#include "emulator/EmulatedMidiConfig.h"

enum class EmulatedModel { A3000, A4000, A5000, Disk };

enum class FaultPoint {
    Everywhere,
    MasterIdentify,
    SampleHeader,
    BeginTransfer,
    AnyPacket,
    Packet,
    HeaderRequest,
    HeaderRequestOf, // the Sample Header Request of one sample number
    AnyNextPacket,
    NextPacket,
    SampleName,
    DeleteSample,
};

struct FaultWhere {
    FaultPoint point = FaultPoint::Everywhere;
    uint32_t packet = 0; // for FaultPoint::Packet, NextPacket and HeaderRequestOf (the sample number)
};

enum class FaultKind {
    Wait,
    Nak,
    Abort,
    EndOfProcedure,
    Unknown,
    Reject,
    CheckCondition,
    Timeout,
    Vanish,
    UnitAttention,
    WrongPacket,
    Short
};

struct SamplerFault {
    FaultKind kind = FaultKind::Wait;
    FaultWhere where;
    uint32_t count = 0; // Wait replies; for Reject: code << 16 | sub-code
};

struct SamplerConfig {
    EmulatedModel model = EmulatedModel::A3000;
    uint32_t packetLength = 2048;
    uint64_t memoryBytes = 128ull << 20;
    bool bulkProtect = false;
    bool quirkLose4 = false;
    bool loopEndAfter = false;    // loopend=after
    bool numberedNames = false;   // names=numbered
    uint32_t sampleNumbers = 128; // numbers 1 to this hold samples
    bool inUse = false; // another program holds the lock: no search, verification or batch may start
    std::vector<SamplerFault> faults;
    EmulatedMidiConfig midi;
};

// The packet length a model announces unless told otherwise.
uint32_t DefaultPacketLength(EmulatedModel model);

struct EmulatedDeviceEntry {
    uint8_t adapter = 0;
    uint8_t path = 0;
    uint8_t target = 5;
    uint8_t lun = 0;
    SamplerConfig config; // config.model says which device; the rest is for samplers only
};

struct EmulatorDescription {
    uint8_t adapters = 0;
    std::vector<EmulatedDeviceEntry> devices;
};

// Parses text; false with a sentence naming the bad item (description left empty).
bool ParseEmulatorDescription(const std::string& text, EmulatorDescription& out, std::string& error);

// The grammar above as help text for people.
const char* EmulatorDescriptionHelp();
