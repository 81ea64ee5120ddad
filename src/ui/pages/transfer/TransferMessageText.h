#pragma once

#include <string>

#include "transfer/BatchCodes.h"

// A batch's message with what the user can do about it, in the desktop program's words
// ("... \nPlease try again or check Preferences !").
std::string TransferMessageText(const TransferMessage& message);
