#pragma once

#include <string>

// The text of a small sysfs or procfs attribute, trailing newline and blanks dropped; empty when the file
// cannot be read or is not a regular file (a FIFO planted in a fake tree must not block the caller).
// Bytes other than printable ASCII become '?': what a device calls itself reaches a terminal.
std::string ReadSysfsAttribute(const std::string& path);
