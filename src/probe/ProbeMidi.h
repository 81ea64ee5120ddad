#pragma once

#include "midilink/CMidiLink.h"
#include "probe/ProbeReport.h"

class CSamplerConversation;

// Whether the identified sampler takes SMDI's Transmit MIDI Message, as one exchange of the conversation:
// tried with an identity request, which changes nothing.
void ProbeTransmitMidi(CSamplerConversation& conversation, ProbeReport& report);

// Over a MIDI port: the identity reply, and when it names a sampler one parameter read back (the name of
// the selected sample, which changes nothing). port: how the report names the port.
void ProbeOverMidi(CMidiLink& link, const std::string& port, ProbeReport& report);
