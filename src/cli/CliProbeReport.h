#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "probe/ProbeReport.h"

// The probe's report in the CLI's words: a text summary for people and the JSON object for scripts and
// bug reports.
void PrintProbeReport(std::ostream& out, const ProbeReport& report);
nlohmann::json ProbeReportJson(const ProbeReport& report);
