#pragma once

#include <QString>
#include <string>

#include "conversation/SamplerResult.h"
#include "transfer/ITransferObserver.h"

// The results of the conversation with the sampler in the desktop program's words: the core's text of
// what happened, then what the user can do about it ("Please try again or check Preferences !").

// A batch's message as the Sample Transfer page shows it; a header refused by a protected sampler shows
// the page's one sentence for it alone.
std::string TransferMessageText(const TransferMessage& message);
// A memory operation's message.
QString MemoryResultText(const SamplerResult& result);
// The advice alone, as a sentence; empty for None.
std::string SamplerAdviceSentence(SamplerAdvice advice);
