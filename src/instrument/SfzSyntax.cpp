#include "instrument/SfzSyntax.h"

#include <cctype>

bool IsSfzNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

size_t SfzValueEnd(const std::string& text, size_t nameEnd, size_t end) {
    size_t valueEnd = nameEnd + 1;
    while (valueEnd < end) {
        const char v = text[valueEnd];
        if (v == '<' || text.compare(valueEnd, 2, "//") == 0 || text.compare(valueEnd, 2, "/*") == 0) break;
        // A directive on the same line ends the value: "sample=a.wav #define $K 60".
        if (valueEnd > nameEnd + 1 &&
            (text.compare(valueEnd, 7, "#define") == 0 || text.compare(valueEnd, 8, "#include") == 0) &&
            std::isspace(static_cast<unsigned char>(text[valueEnd - 1])))
            break;
        if (std::isspace(static_cast<unsigned char>(v))) {
            size_t next = valueEnd;
            while (next < end && std::isspace(static_cast<unsigned char>(text[next])))
                ++next;
            size_t word = next;
            while (word < end && IsSfzNameChar(text[word]))
                ++word;
            if (word > next && word < end && text[word] == '=') break;
            valueEnd = next;
            continue;
        }
        ++valueEnd;
    }
    return valueEnd;
}
