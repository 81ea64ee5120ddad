#pragma once

#include <string>

#include <QString>

#include "midilink/RangesAfterTransfer.h"

// The words of the key-range step on the Sample Transfer page, made from what the core decided.

// Why "Set key ranges" cannot be used now; empty when it can.
QString RangeAvailabilityText(RangeAvailability availability, const std::string& model);
// "ranges set and read back", "set, not confirmed (no answer)", "refused", "not documented".
QString RangeOutcomeWords(RangeOutcome outcome);
// One line for the page: how many samples were set and read back, or why none was.
QString RangeStepSummary(const RangeStepResult& step, const std::string& model);
// The whole report: the way the messages went, then one line per sample with its outcome.
QString RangeStepReport(const RangeStepResult& step, const std::string& model);
