#pragma once

#include <QString>
#include <QStringList>

class CScsiPort;
struct SetupReport;

// What the Preferences page tells about the devices a scan found: one line per device (its node, what
// it calls itself, and whether this user may open it), and after a failed search what to do next.
// At most maxLines lines; the last one then says how many more there are.
QStringList DeviceLines(const CScsiPort& port, int maxLines = 8);
// setup: what the setup check found on this computer (null on an emulated bus); its problems and hints
// follow the advice, one line each, as kestrova-cli doctor prints them.
QString FailedSearchAdvice(const CScsiPort* port, const SetupReport* setup = nullptr);
// The sampler stopped answering during a transfer.
QString VanishedSamplerAdvice();
