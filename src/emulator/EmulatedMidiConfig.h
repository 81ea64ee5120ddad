#pragma once

#include <cstdint>
#include <string>

// How the emulated sampler's MIDI side reads what the A-series documents leave open. Each field's default
// is one reading; the description option named beside it switches to the other, so that tests show the
// host copes with both.
struct EmulatedMidiConfig {
    int deviceNumber = 0;       // midi-device=N|off: the n of its SysEx (-1: off, no SysEx at all)
    bool identity8 = false;     // identity8: family number sent in bytes (16 01), not 7-bit halves (16 02)
    char namePad = ' ';         // namepad=zero: object select names end in 00 bytes, not spaces
    bool replySelect = false;   // replyselect: the answer to a request comes after an object select
    bool protectEdits = false;  // protectedits: bulk protect also stops parameter changes and requests
    bool crossingClamp = false; // crossing=clamp: a write that would cross low and high is clamped,
                                // not ignored
    bool sdsOpenLoop = false;   // sds-openloop: no SDS handshakes (no cable back to the computer)
    int sdsAllCall = -1;        // sds-allcall / sds-noallcall: SDS on channel 7F (-1: the model's way)
    bool sdsPlainName = false;  // sdsname=plain: "MIDI 42" instead of "MIDI 00042"
    uint32_t sdsNakPacket = UINT32_MAX; // sds-nak=K: the K-th packet received is answered NAK once
    bool smdiMidi = false;  // smdimidi: SMDI Transmit MIDI Message is taken (else rejected 0002/0000)
    bool unplugged = false; // midi-unplugged: nothing is connected to its MIDI sockets
};

// Takes one "+" option of a sampler when it is a MIDI one: true when it was one (error set when its
// value is wrong).
bool ParseMidiOption(const std::string& name, const std::string& value, const std::string& where,
                     EmulatedMidiConfig& config, std::string& error);
