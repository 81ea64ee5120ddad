#pragma once

#include <memory>
#include <string>

#include "cli/CliForward.h"
#include "scsi/IScsiDriver.h"

// How a command reaches the SCSI bus: the platform backend, or the emulated bus with --emulate.
struct CliBusOptions {
    std::string emulate; // e.g. "0:5=A3000,0:0=disk"; empty: the real adapters
};

// --emulate; a description that cannot be parsed (an empty one too) is a usage error.
CLI::Option* AddBusOptions(CLI::App* command, CliBusOptions& options);

// For commands that use no bus: --emulate and --emulate-dump are accepted and ignored, so a script can
// pass the same options to every command.
void AddIgnoredBusOptions(CLI::App* command);

// The driver to build a CScsiPort on; null with a readable error when the bus cannot be opened.
std::shared_ptr<IScsiDriver> OpenBus(const CliBusOptions& options, std::string& error);

// Why the platform backend found no device (empty when it has nothing to say).
std::string BusDiscoveryError(IScsiDriver& driver);

// After a scan that found no adapter: why, in words a person can act on.
std::string NoAdapterText(IScsiDriver& driver, const CliBusOptions& options);
