#pragma once

#include <string>

#include "probe/ProbeReport.h"

// The probe's report as the text an owner attaches to a bug report: the device's answers, the test tone
// and every open question with what was measured. program: the name and version that made it.
std::string ProbeReportText(const ProbeReport& report, const std::string& program);
