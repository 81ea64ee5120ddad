#pragma once

#include <QString>
#include <QStringList>

class CScsiPort;

// What the Preferences page tells about the devices a scan found: one line per device (its node, what
// it calls itself, and whether this user may open it), and after a failed search what to do next.
// At most maxLines lines; the last one then says how many more there are.
QStringList DeviceLines(const CScsiPort& port, int maxLines = 8);
QString FailedSearchAdvice(const CScsiPort* port);
// The sampler stopped answering during a transfer.
QString VanishedSamplerAdvice();
