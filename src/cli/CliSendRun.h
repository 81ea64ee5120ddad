#pragma once

#include <string>
#include <vector>

#include "cli/CliConversion.h"
#include "cli/CliInstrument.h"
#include "cli/CliListOptions.h"
#include "cli/CliMidi.h"
#include "cli/CliSession.h"

// What send is told: the files, the list's options, where the batch begins, and how it goes (SCSI, or the
// Sample Dump Standard on a MIDI port).
struct SendOptions {
    CliSessionOptions session;
    std::vector<std::string> paths;
    bool json = false;
    CliListOptions list;
    CliInstrumentOptions instrument;
    bool skipInvalid = false;
    int packetPause = -1; // -1: the stored setting
    int startAt = 0;      // 0: number 1
    bool append = false;
    bool replace = false; // the list's numbers over samples the sampler holds
    CliConvertOptions convert;
    CliMidiOptions midi;
    bool setRanges = false; // after the batch, key ranges and tuning by MIDI parameter change
};

// One run of send: the list, its checks, where the batch begins, the batch and what is said about it.
// Returns the exit status.
int RunSend(const SendOptions& options);
