#pragma once

#include "midilink/CMidiLink.h"
#include "probe/ProbeReport.h"

class CScsiPort;

// Whether the sampler at the port's current address (identified by the caller) takes SMDI's Transmit
// MIDI Message: tried with an identity request, which changes nothing.
void ProbeTransmitMidi(CScsiPort& port, ProbeReport& report);

// Over a MIDI port: the identity reply, and when it names a sampler one parameter read back (the name of
// the selected sample, which changes nothing). port: how the report names the port.
void ProbeOverMidi(CMidiLink& link, const std::string& port, ProbeReport& report);
