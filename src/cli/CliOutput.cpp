#include "cli/CliOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "samples/Utf8.h"

std::string JsonText(const nlohmann::json& document) {
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonText(const nlohmann::ordered_json& document) {
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json AddressJson(int host, int channel, int target, int lun) {
    return {{"host", host}, {"channel", channel}, {"target", target}, {"lun", lun}};
}

int CliFinishOutput(int status) {
    // The first failed write says why (ENOSPC, EPIPE, EIO); a later flush of the same stream may not.
    errno = 0;
    std::cout.flush();
    int error = errno;
    bool failed = std::fflush(stdout) != 0;
    if (error == 0) error = errno;
    failed = failed || std::ferror(stdout) != 0 || !std::cout.good();
    if (!failed) {
        errno = 0;
        failed = std::fclose(stdout) != 0;
        error = errno;
    }
    if (!failed) return status;
    if (error == 0) {
        // The write that failed was long ago and errno has moved on: try again to learn why (the results
        // are incomplete already; one more line break cannot make them worse).
        std::clearerr(stdout);
        errno = 0;
        if (std::fflush(stdout) == 0 && std::fputc('\n', stdout) != EOF) std::fflush(stdout);
        error = errno;
    }
    std::cerr << "kestrova-cli: cannot write the results: " << std::strerror(error != 0 ? error : EIO)
              << "\n";
    return 1;
}

std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

void AppendByte(std::string& out, unsigned char c) {
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\r':
        out += "\\r";
        return;
    default:
        // A backslash, the x, two hex digits and the closing zero fill the five bytes exactly.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
}

} // namespace

std::string PrintableText(const std::string& text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // The newline is tested before the control range, which would otherwise escape it
            // despite keepLineBreaks.
            if (c == '\n' && keepLineBreaks)
                out += '\n';
            else if (c < 0x20 || c == 0x7F)
                AppendByte(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t length = 0;
        const uint32_t cp = DecodeUtf8(text, i, length);
        // Length 0 counts as one undecodable byte, so i still advances and the loop ends. U+009B,
        // stored as C2 9B, comes out as \xC2\x9B, while U+00E9, stored as C3 A9, is copied whole.
        if (length == 0 || (cp >= 0x80 && cp < 0xA0)) {
            // A stray byte, or a C1 control that some terminals obey: shown byte by byte.
            for (size_t k = 0; k < (length ? length : 1); ++k)
                AppendByte(out, static_cast<unsigned char>(text[i + k]));
            i += length ? length : 1;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}
