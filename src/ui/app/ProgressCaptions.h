#pragma once

#include <QString>

#include "base/OperationProgress.h"

// The words of a running operation's rate and time left ("812 KB/s", "0:14 left"); empty until there
// is a measurement.
QString RateCaption(const OperationProgress& progress);
QString TimeLeftCaption(const OperationProgress& progress);
