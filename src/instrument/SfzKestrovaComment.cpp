#include "instrument/SfzKestrovaComment.h"

#include <cctype>

#include "instrument/SfzSyntax.h"

std::string KestrovaQuoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return out + "\"";
}

std::map<std::string, std::string> KestrovaFacts(const std::string& text) {
    std::map<std::string, std::string> facts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        size_t nameStart = i;
        while (i < text.size() && IsSfzNameChar(text[i]))
            ++i;
        std::string name = text.substr(nameStart, i - nameStart);
        if (name.empty() || i >= text.size() || text[i] != '=') {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            continue;
        }
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                value += text[i];
            }
            ++i;
        } else {
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                value += text[i++];
        }
        facts[name] = value;
    }
    return facts;
}
