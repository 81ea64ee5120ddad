#pragma once

#include "scsi/CancelToken.h"

// The one Cancel of a kestrova-cli process: Ctrl-C (and the other ending signals) press it, the
// command's long operation looks at it between SCSI commands.
CancelToken& CliCancelToken();
