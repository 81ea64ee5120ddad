#include "settings/IniText.h"

#include <cstdio>

#include "settings/CIniSettingsStore.h"

namespace {

// "\\x" and the code in lower-case hex without leading zeros, as QSettings writes it.
void AppendHexEscape(std::string& out, unsigned char u) {
    const char digits[] = "0123456789abcdef";
    out += "\\x";
    if (u >= 16) out += digits[u >> 4];
    out += digits[u & 0xF];
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// A code point as UTF-8 (escapes like \x263A name characters, not bytes).
void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string IniTrim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

// The group of a header line: "General" holds keys without a group, "%General" the group General.
std::string IniSectionOf(const std::string& header) {
    std::string name = CIniSettingsStore::UnescapeKey(header);
    if (header == "General") return {};
    if (header == "%General") return "General";
    return name;
}

std::string IniHeaderOf(const std::string& section) {
    if (section.empty()) return "General";
    if (section == "General") return "%General";
    return CIniSettingsStore::EscapeKey(section);
}

// Where the line that starts at pos ends (its '\n', or the end of the text), as QSettings reads lines:
// a backslash escapes the character after it, so only a backslash that is not itself escaped continues
// the line; a line break inside quotes does not end it; after a ';' outside quotes the rest of the line
// is a comment, whatever it ends in.
size_t IniLineEnd(const std::string& text, size_t pos) {
    bool quoted = false;
    for (size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            if (!quoted) return i;
        } else if (c == '\\') {
            ++i;
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            const size_t end = text.find('\n', i);
            return end == std::string::npos ? text.size() : end;
        }
    }
    return text.size();
}

bool IniLineStandsAlone(const std::string& text) {
    // What follows a line of ours is another line: it must not run on into it.
    std::string probe = text;
    probe += "\nk=v";
    return IniLineEnd(probe, 0) == text.size();
}

// QSettings' typed values: "@Variant(...)" and its like, "@Invalid()".
bool IniIsTypedValue(const std::string& text) {
    if (text == "@Invalid()") return true;
    if (text.empty() || text.back() != ')') return false;
    for (const char* type :
         {"@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
        if (text.rfind(type, 0) == 0) return true;
    return false;
}

std::string CIniSettingsStore::EscapeKey(const std::string& key) {
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '-' || c == '.') {
            out += char(c);
        } else {
            // QSettings escapes characters, not bytes: one UTF-8 sequence is one %XX or %UXXXX.
            unsigned long cp = c;
            size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
            if (extra > 0 && i + extra < key.size()) {
                cp = c & (0x3F >> extra);
                for (size_t k = 1; k <= extra && i + k < key.size(); ++k)
                    cp = (cp << 6) | (static_cast<unsigned char>(key[i + k]) & 0x3F);
                i += extra;
            }
            char text[24];
            if (cp <= 0xFF)
                std::snprintf(text, sizeof text, "%%%02X", unsigned(cp));
            else
                std::snprintf(text, sizeof text, "%%U%04lX", cp);
            out += text;
        }
    }
    return out;
}

std::string CIniSettingsStore::UnescapeKey(const std::string& key) {
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 5 < key.size() && key[i + 1] == 'U' && IsHex(key[i + 2]) &&
                   IsHex(key[i + 3]) && IsHex(key[i + 4]) && IsHex(key[i + 5])) {
            unsigned long cp = 0;
            for (size_t k = 2; k <= 5; ++k)
                cp = cp * 16 + unsigned(HexValue(key[i + k]));
            AppendUtf8(out, cp);
            i += 5;
        } else if (c == '%' && i + 2 < key.size() && IsHex(key[i + 1]) && IsHex(key[i + 2])) {
            AppendUtf8(out, unsigned(HexValue(key[i + 1]) * 16 + HexValue(key[i + 2])));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string CIniSettingsStore::EscapeValue(const std::string& value) {
    std::string out;
    if (!value.empty() && value[0] == '@') out += '@'; // "@..." would read as a typed value
    bool quotes = false;
    bool escapeNextIfHex = false;
    for (char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == ';' || c == ',' || c == '=') quotes = true;
        if (escapeNextIfHex && IsHex(c)) {
            AppendHexEscape(out, u);
            continue;
        }
        escapeNextIfHex = false;
        switch (c) {
        case '\0':
            out += "\\0";
            escapeNextIfHex = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (u <= 0x1F || u == 0x7F) {
                AppendHexEscape(out, u);
                escapeNextIfHex = true;
            } else {
                out += c; // UTF-8 as it is, as QSettings writes it
            }
        }
    }
    if (quotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
        out.insert(out.begin(), '"');
        out.push_back('"');
    }
    return out;
}

bool CIniSettingsStore::UnescapeValue(const std::string& text, std::string& value) {
    std::string out;
    bool quoted = false;
    size_t trailingBlanks = 0; // unquoted blanks at the end of out, dropped unless more text follows
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            trailingBlanks = 0;
            continue;
        }
        if (!quoted && (c == ',')) return false; // a list: not a value of ours
        if (!quoted && c == ';') break;          // the rest of the line is a comment
        if (c == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            trailingBlanks = 0;
            switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case 'x': {
                unsigned long cp = 0;
                size_t digits = 0;
                while (i + 1 < text.size() && IsHex(text[i + 1]) && digits < 8) {
                    cp = cp * 16 + unsigned(HexValue(text[++i]));
                    ++digits;
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned long cp = unsigned(e - '0');
                    size_t digits = 1;
                    while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7' && digits < 3) {
                        cp = cp * 8 + unsigned(text[++i] - '0');
                        ++digits;
                    }
                    AppendUtf8(out, cp);
                } else if (e == '\r' || e == '\n') {
                    // A continued line: the backslash and the line break belong to no value.
                    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') &&
                        text[i + 1] != e)
                        ++i;
                } else if (e == '"' || e == '\'' || e == '?' || e == '\\') {
                    out += e;
                } // any other escaped character is dropped with its backslash, as QSettings does
            }
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            ++trailingBlanks;
            out += c;
            continue;
        }
        trailingBlanks = 0;
        out += c;
    }
    out.resize(out.size() - trailingBlanks);
    // Quoted or not, as QSettings reads it: "@@" stands for "@", and a typed value is not a text of ours.
    if (IniIsTypedValue(out)) return false;
    if (out.rfind("@@", 0) == 0) out.erase(0, 1);
    value = out;
    return true;
}
