#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One exchange of the probe as it went: the reply's code and bytes, the Wait answers before it, and the
// time from the request to the answer.
struct ProbeExchange {
    bool done = false; // it ran to an answer
    uint32_t code = 0; // the reply code (SmdiCodes.h)
    std::string reply; // the reply in hex, as it came
    uint32_t waits = 0;
    double milliseconds = 0;
    std::string error; // why there was no answer
};

// A send of the test tone at one pause between packets.
struct ProbeSendTime {
    int pauseMs = 0;
    bool sent = false;
    double seconds = 0;
    double bytesPerSecond = 0;
    std::string error;
};

enum class ProbeEnd { Completed, Cancelled, Failed, Refused };

// What the probe found out about the sampler. Hex texts are the bytes as they came, two digits each,
// separated by blanks.
struct ProbeReport {
    ProbeEnd end = ProbeEnd::Completed;
    std::string message; // why it did not complete

    // The device.
    std::string node; // "/dev/sg3", or the emulated bus's name
    uint8_t host = 0, channel = 0, target = 0, lun = 0;
    int model = 0;
    std::string inquiry36, inquiry96; // INQUIRY with allocation lengths 36 and 96
    uint8_t deviceType = 0;           // peripheral device type of byte 0
    std::string vendor, product, revision;
    ProbeExchange identify; // Master Identify

    // The memory listing.
    bool listed = false;
    uint32_t firstNumber = 0, lastNumber = 0; // lowest number answered, last number before "out of range"
    std::vector<uint32_t> held;               // numbers that hold a sample
    std::vector<std::string> heldNames;       // their names, in the same order
    uint32_t requests = 0;
    double listMilliseconds = 0;
    uint32_t emptyNumber = 0, heldNumber = 0; // asked once more for the header; 0: none there
    ProbeExchange emptyHeader, heldHeader;
    uint32_t packetAsked = 0, packetAcknowledged = 0; // Begin Sample Transfer of the held sample
    ProbeExchange beginTransfer;

    // SMDI's Transmit MIDI Message, tried once with an identity request (which changes nothing).
    bool transmitTried = false;
    bool transmitAccepted = false;
    std::string transmitAnswer; // what the sampler answered, in words

    // --midi PORT: the identity reply and one parameter read back.
    std::string midiPort;     // empty: no MIDI port was asked
    std::string midiIdentity; // the identity reply's fields, or why none came
    bool midiIdentified = false;
    double midiIdentityMilliseconds = 0;
    std::string midiParameter; // the parameter change that answered the read, in hex; "" none
    double midiParameterMilliseconds = 0;

    // --write N
    uint32_t writeNumber = 0;             // 0: read-only
    bool written = false;                 // the test tone reached the sampler
    ProbeExchange headerBack;             // its header, read back
    std::vector<std::string> differences; // "loop end: sent 9999, read back 9998"
    bool audioBitExact = false;
    uint32_t framesSent = 0, framesBack = 0;
    std::string nameSent, nameBack;
    std::vector<ProbeSendTime> sendTimes;
    bool deleted = false;     // the test sample was deleted again
    bool goneChecked = false; // a header request afterwards found no sample there
    std::string leftBehind;   // empty, or the number that still holds the test tone and why
};

// The program's version, for the report's first line.
struct ProbeOptions {
    uint32_t writeNumber = 0; // 0: read-only
    std::vector<int> pausesMs = {0, 1, 10};
    uint32_t longPacket = 65536; // asked for in a Begin Sample Transfer to see what the sampler grants
};
