#include "cli/CliUsage.h"

#include <cstring>
#include <iostream>

#include <nlohmann/json.hpp>

#include "cli/CliDocument.h"
#include "cli/CliOutput.h"

int CliUsageError(const std::string& command, const std::string& text, bool json) {
    std::cerr << "kestrova-cli " << command << ": " << PrintableText(text) << "\n";
    if (json) std::cout << CliUsageErrorJson(command, text) << "\n";
    return kCliUsageStatus;
}

std::string CliUsageErrorJson(const std::string& command, const std::string& text) {
    // The text may quote an argument that is not UTF-8: the document's text replaces such bytes.
    CliDocument document(command.empty() ? "kestrova-cli" : command);
    document.SetResult(CliUsage(text));
    return document.Text();
}

// Scans the raw arguments, so it works even when parsing failed; in "-- --json" the "--" comes
// first and the answer is false.
bool CliArgumentsAskForJson(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--json") == 0) return true;
    }
    return false;
}
