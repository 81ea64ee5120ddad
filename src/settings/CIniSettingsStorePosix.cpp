#include "settings/CIniSettingsStore.h"

#include "base/HomeFolder.h"
#include "settings/IniText.h"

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

// A key's (or group's) text with what would carry its line on (quotes, line breaks, backslashes) written as
// the %XX escapes of the same characters; every other byte stays, so the key reads back the same.
std::string KeyTextOnOneLine(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '"')
            out += "%22";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\\')
            out += "%2F"; // a backslash in a key stands for '/'
        else
            out += c;
    }
    return out;
}

std::string ErrnoText(int error) {
    return std::strerror(error);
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

    m_lines = ParseLines(text);
}

std::vector<CIniSettingsStore::Line> CIniSettingsStore::ParseLines(const std::string& text) {
    std::vector<Line> lines;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = IniLineEnd(text, pos);
        Line line;
        line.text = text.substr(pos, end - pos);
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        pos = end + 1;
        const std::string trimmed = IniTrim(line.text);
        if (!trimmed.empty() && trimmed[0] == '[') {
            size_t close = trimmed.find(']');
            section =
                IniSectionOf(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            line.header = true;
        } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
            size_t eq = trimmed.find('=');
            if (eq != std::string::npos) line.key = UnescapeKey(IniTrim(trimmed.substr(0, eq)));
        }
        line.section = section;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool CIniSettingsStore::ValueOf(const Line& line, std::string& value) {
    const std::string trimmed = IniTrim(line.text);
    return UnescapeValue(trimmed.substr(trimmed.find('=') + 1), value);
}

std::map<std::pair<std::string, std::string>, std::string>
CIniSettingsStore::ValuesOf(const std::vector<Line>& lines) {
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::map<std::pair<std::string, std::string>, bool> text; // the last line of the key holds a text
    for (const Line& line : lines) {
        if (line.header || line.key.empty()) continue;
        std::string value;
        const bool ok = ValueOf(line, value);
        text[{line.section, line.key}] = ok;
        if (ok) values[{line.section, line.key}] = std::move(value);
    }
    for (const auto& [key, ok] : text)
        if (!ok) values.erase(key);
    return values;
}

std::map<std::pair<std::string, std::string>, std::string> CIniSettingsStore::ReadAll() const {
    return ValuesOf(m_lines);
}

void CIniSettingsStore::StandAlone(Line& line) {
    if (IniLineStandsAlone(line.text)) return;
    // Read as it is, the line would take the next one into itself (an open quote, a backslash at the
    // end of the file): it is written in the first form that ends with it and reads the same. Escaping
    // what it reads as need not give the same text back (a byte that is no UTF-8), so its own text is
    // tried first.
    const std::string trimmed = IniTrim(line.text);
    std::vector<std::string> forms;
    std::string value;
    const bool text = !line.header && !line.key.empty() && ValueOf(line, value);
    if (line.header) {
        const size_t close = trimmed.find(']');
        const std::string name =
            trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        forms.push_back("[" + name + "]");
        forms.push_back("[" + KeyTextOnOneLine(name) + "]");
        forms.push_back("[" + IniHeaderOf(line.section) + "]");
    } else if (!line.key.empty()) {
        if (text) {
            const std::string key = IniTrim(trimmed.substr(0, trimmed.find('=')));
            forms.push_back(key + "=" + EscapeValue(value));
            forms.push_back(KeyTextOnOneLine(key) + "=" + EscapeValue(value));
            forms.push_back(EscapeKey(line.key) + "=" + EscapeValue(value));
        }
        // Closes the quote the line left open; a backslash at its very end, a character of the value, is
        // written as an escaped one first, so that it does not take the quote into the value.
        forms.push_back(line.text + "\"");
        forms.push_back(line.text + "\\\"");
        forms.push_back(line.text + "\\");
    }
    for (const std::string& form : forms) {
        if (!IniLineStandsAlone(form)) continue;
        const std::vector<Line> again = ParseLines(form);
        if (again.size() != 1 || again[0].header != line.header || again[0].key != line.key) continue;
        // A header's group is what it names, whatever group it stood in.
        if (line.header ? again[0].section != line.section : false) continue;
        std::string back;
        if (!line.header && ValueOf(again[0], back) != text) continue;
        if (text && back != value) continue;
        line.text = form;
        return;
    }
    // Not a value of ours and no way to close it: kept as comments, one per line it spans.
    std::string commented = ";";
    for (char c : line.text) {
        commented += c;
        if (c == '\n') commented += ';';
    }
    line.text = commented;
    line.key.clear();
}

bool CIniSettingsStore::ReadValue(const std::string& section, const std::string& key,
                                  std::string& value) const {
    // The last of two equal keys wins, as a later line overrides an earlier one.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        if (it->header || it->key.empty() || it->section != section || it->key != key) continue;
        return ValueOf(*it, value);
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
        if (!m_lines.empty() && !IniTrim(m_lines.back().text).empty()) m_lines.push_back({"", "", "", false});
        // Appended piece by piece: "[" + text trips GCC 12's -Wrestrict at -O3 (a false positive).
        std::string header = "[";
        header.append(IniHeaderOf(section)).append("]");
        m_lines.push_back({header, section, "", true});
        m_lines.push_back(line);
        return;
    }
    // After the group's last key (blank lines after it stay after the new key).
    size_t at = last;
    while (at > 0 && IniTrim(m_lines[at].text).empty() && !m_lines[at].header)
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
    const auto expected = ValuesOf(m_lines);
    for (Line& line : m_lines)
        StandAlone(line);
    std::string text;
    for (const auto& line : m_lines)
        text += line.text + "\n";
    if (ValuesOf(ParseLines(text)) != expected) {
        // Never write a file that reads back otherwise than what we hold.
        m_error = "the settings file " + m_path +
                  " could not be written: its text would not read back as it was written; what was found "
                  "is remembered only until the program ends";
        m_dirty = true;
        error = m_error;
        return false;
    }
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
    // Said to be kept only once the file itself reads back so.
    CIniSettingsStore again(target);
    if (!again.m_error.empty() || again.ReadAll() != expected) {
        m_error = "the settings file " + m_path + " did not read back as it was written" +
                  (again.m_error.empty() ? std::string() : " (" + again.m_error + ")") +
                  "; what was found is remembered only until the program ends";
        m_dirty = true;
        error = m_error;
        return false;
    }
    m_error.clear();
    return true;
}
