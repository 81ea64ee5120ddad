#include "settings/CIniSettingsStore.h"

#include "base/HomeFolder.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxFileSize = 1 << 20; // a settings file of ours is a few hundred bytes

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

std::string Trim(const std::string& text) {
    size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = text.find_last_not_of(" \t\r");
    return text.substr(a, b - a + 1);
}

// The group of a header line: "General" holds keys without a group, "%General" the group General.
std::string SectionOf(const std::string& header) {
    std::string name = CIniSettingsStore::UnescapeKey(header);
    if (header == "General") return {};
    if (header == "%General") return "General";
    return name;
}

std::string HeaderOf(const std::string& section) {
    if (section.empty()) return "General";
    if (section == "General") return "%General";
    return CIniSettingsStore::EscapeKey(section);
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Where the line that starts at pos ends (its '\n', or the end of the text), as QSettings reads lines:
// a backslash escapes the character after it, so only a backslash that is not itself escaped continues
// the line; a line break inside quotes does not end it; after a ';' outside quotes the rest of the line
// is a comment, whatever it ends in.
size_t LineEnd(const std::string& text, size_t pos) {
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

// Temporary files that a save of ours (or of QSettings, which names them alike) left when it was killed
// between mkstemp and rename: "<file>.XXXXXX", a regular file of this user. One younger than a minute may
// belong to a save that runs right now in another program, and is left to it.
void RemoveStaleTemporaries(const std::string& dir, const std::string& file) {
    DIR* folder = ::opendir(dir.c_str());
    if (folder == nullptr) return;
    const time_t now = ::time(nullptr);
    while (const struct dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() != file.size() + 7 || name.compare(0, file.size(), file) != 0 ||
            name[file.size()] != '.')
            continue;
        // mkstemp's six letters and digits; six lower-case letters are more likely a word ("backup").
        bool generated = true, word = true;
        for (size_t i = file.size() + 1; i < name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(name[i]);
            generated = generated && std::isalnum(c) != 0;
            word = word && std::islower(c) != 0;
        }
        if (!generated || word) continue;
        std::string path = dir;
        path.append("/").append(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            now - st.st_mtime < 60)
            continue;
        ::unlink(path.c_str());
    }
    ::closedir(folder);
}

// QSettings' typed values: "@Variant(...)" and its like, "@Invalid()".
bool IsTypedValue(const std::string& text) {
    if (text == "@Invalid()") return true;
    if (text.empty() || text.back() != ')') return false;
    for (const char* type :
         {"@ByteArray(", "@String(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
        if (text.rfind(type, 0) == 0) return true;
    return false;
}

} // namespace

CIniSettingsStore::CIniSettingsStore() : CIniSettingsStore(DefaultFileName()) {}

CIniSettingsStore::CIniSettingsStore(std::string path) : m_path(std::move(path)) {
    Load();
}

CIniSettingsStore::~CIniSettingsStore() {
    Sync();
}

std::string CIniSettingsStore::DefaultFileName() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        base = HomeFolder() + "/.config";
    }
    return base + "/Kestrova/Kestrova - SMDI over Scsi Pass-Through Interface (SPTI).ini";
}

std::string CIniSettingsStore::EmulatedFileName() {
    std::string file = DefaultFileName();
    file.insert(file.size() - 4, " (emulated)");
    return file;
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
    if (IsTypedValue(out)) return false;
    if (out.rfind("@@", 0) == 0) out.erase(0, 1);
    value = out;
    return true;
}

void CIniSettingsStore::Load() {
    m_lines.clear();
    int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            m_readable = false;
            m_error = "the settings file " + m_path + " could not be read (" + ErrnoText(errno) +
                      "); what was found is remembered only until the program ends";
        }
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileSize) {
        ::close(fd);
        m_readable = false;
        m_error =
            "the settings file " + m_path +
            " could not be written (it is not a regular file, or larger than 1 MiB, and is left alone); "
            "what was found is remembered only until the program ends";
        return;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, size_t(got));
        if (text.size() > kMaxFileSize) break;
    }
    ::close(fd);

    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = LineEnd(text, pos);
        Line line;
        line.text = text.substr(pos, end - pos);
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        pos = end + 1;
        const std::string trimmed = Trim(line.text);
        if (!trimmed.empty() && trimmed[0] == '[') {
            size_t close = trimmed.find(']');
            section =
                SectionOf(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            line.header = true;
        } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
            size_t eq = trimmed.find('=');
            if (eq != std::string::npos) line.key = UnescapeKey(Trim(trimmed.substr(0, eq)));
        }
        line.section = section;
        m_lines.push_back(std::move(line));
    }
}

bool CIniSettingsStore::ReadValue(const std::string& section, const std::string& key,
                                  std::string& value) const {
    // The last of two equal keys wins, as a later line overrides an earlier one.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        if (it->header || it->key.empty() || it->section != section || it->key != key) continue;
        const std::string trimmed = Trim(it->text);
        return UnescapeValue(trimmed.substr(trimmed.find('=') + 1), value);
    }
    return false;
}

void CIniSettingsStore::WriteValue(const std::string& section, const std::string& key,
                                   const std::string& value) {
    Line line;
    line.text = EscapeKey(key) + "=" + EscapeValue(value);
    line.section = section;
    line.key = key;
    m_dirty = true;
    size_t last = m_lines.size();
    for (size_t i = m_lines.size(); i-- > 0;) {
        if (!m_lines[i].header && m_lines[i].section == section && m_lines[i].key == key) {
            m_lines[i] = line;
            return;
        }
        if (last == m_lines.size() && m_lines[i].section == section) last = i;
    }
    if (last == m_lines.size()) {
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty()) m_lines.push_back({"", "", "", false});
        // Appended piece by piece: "[" + text trips GCC 12's -Wrestrict at -O3 (a false positive).
        std::string header = "[";
        header.append(HeaderOf(section)).append("]");
        m_lines.push_back({header, section, "", true});
        m_lines.push_back(line);
        return;
    }
    // After the group's last key (blank lines after it stay after the new key).
    size_t at = last;
    while (at > 0 && Trim(m_lines[at].text).empty() && !m_lines[at].header)
        --at;
    m_lines.insert(m_lines.begin() + long(at + 1), line);
}

bool CIniSettingsStore::Sync(std::string& error) {
    error.clear();
    if (!m_dirty) {
        error = m_error;
        return m_error.empty();
    }
    if (!m_readable) {
        error = m_error;
        return false;
    }
    m_dirty = false;
    std::string target = m_path;
    char resolved[PATH_MAX];
    if (::realpath(m_path.c_str(), resolved) != nullptr) target = resolved;
    const size_t slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
    // The folder of the settings, as QSettings makes it.
    for (size_t p = 1; p <= dir.size(); ++p) {
        if (p == dir.size() || dir[p] == '/') ::mkdir(dir.substr(0, p).c_str(), 0700);
    }
    RemoveStaleTemporaries(dir, target.substr(slash == std::string::npos ? 0 : slash + 1));
    std::string text;
    for (const auto& line : m_lines)
        text += line.text + "\n";
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        m_error = "the settings file " + m_path + " could not be written (" + ErrnoText(errno) +
                  "); what was found is remembered only until the program ends";
        error = m_error;
        return false;
    }
    struct stat old {};
    ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0600);
    size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    int status = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        status = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        status = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        status = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        m_error = "the settings file " + m_path + " could not be written (" +
                  ErrnoText(status == 0 ? EIO : status) +
                  "); what was found is remembered only until the program ends";
        m_dirty = true;
        error = m_error;
        return false;
    }
    m_error.clear();
    return true;
}
