#pragma once

#include <vector>

#include <QString>

#include "midilink/SdsBatch.h"

// "the Yamaha A4000 on MIDI port emu:0:5"
QString SdsSamplerWhere(const MidiSamplerChoice& sampler);
// The question before an SDS batch: where the samples go, under which numbers, and how long it takes at
// MIDI speed with answers from the sampler (closedSeconds) and without (openSeconds).
QString SdsConfirmQuestion(const MidiSamplerChoice& sampler, int first, int count, double closedSeconds,
                           double openSeconds);
// Per sample what arrived: every packet acknowledged, or open loop (then unconfirmed is set). Empty when
// nothing was sent.
QString SdsBatchReport(const QString& where, const std::vector<SdsSampleSent>& sent, bool& unconfirmed);
// "45 s", "3 min 2 s"
QString DurationText(double seconds);
