#pragma once

#include <functional>
#include <string>

#include "probe/ProbeReport.h"

class CancelToken;
class CSamplerSearch;
class CScsiPort;
class IScsiPortHolder;

// What the probe is doing now, for a progress line ("Reading the memory listing").
using ProbeProgress = std::function<void(const std::string& step)>;

// Measures how the identified sampler answers, for a report an owner can send: INQUIRY (36 and 96 bytes),
// Master Identify, the memory listing, a Sample Header Request of an empty and of a held number, and the
// packet length it grants for a long Begin Sample Transfer (then Abort Procedure), each timed. Nothing is
// written unless options.writeNumber names a number the listing shows empty: then a short test tone goes
// there, is read back and compared, sent again at each pause, and deleted. Nothing goes to a device that
// the last search or verification did not identify. folder: where the test tone's files are made.
ProbeReport RunSamplerProbe(IScsiPortHolder& ports, CSamplerSearch& search, const ProbeOptions& options,
                            const std::string& folder, const ProbeProgress& progress,
                            const CancelToken& cancel);
