#pragma once

#include <QString>
#include <QStringList>

class CScsiPort;

// What the Preferences page tells about the devices a scan found: one line per device (its node, what
// it calls itself, and whether this user may open it), and after a failed search what to do next.
QStringList DeviceLines(const CScsiPort& port);
QString FailedSearchAdvice(const CScsiPort* port);
// The sampler stopped answering during a transfer.
QString VanishedSamplerAdvice();
