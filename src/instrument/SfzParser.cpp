#include "instrument/SfzParser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unordered_map>

#include "base/AsciiText.h"
#include "base/Utf8Path.h"
#include "instrument/SfzKestrovaComment.h"
#include "instrument/SfzSyntax.h"

namespace fs = std::filesystem;

namespace {

// Instruments are text; anything larger is no instrument (and would be read into memory whole).
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
constexpr int kMaxIncludeDepth = 16;
constexpr size_t kMaxValueBytes = 4096;
// Bounds on what one instrument may make us read and keep, whatever its files do (include each other many
// times over, hold megabytes of junk).
constexpr int kMaxIncludes = 256;
constexpr std::uintmax_t kMaxTotalBytes = 32u << 20;
constexpr size_t kMaxRegions = 16384;
constexpr size_t kMaxProblems = 100;
constexpr size_t kMaxDefineName = 64;

// None is the state before the first header, where opcodes count as global. Other stands for
// headers the sampler has no use for, so that their opcodes do not land in the level before.
enum class Level { None, Control, Global, Master, Group, Region, Other };

// Where the reading of one file's text stands.
struct SfzCursor {
    const std::string& text;
    const std::string& name;
    size_t i = 0;
    int line = 1;

    std::string Where() const { return name + ":" + std::to_string(line); }
    size_t LineEnd(size_t from) const {
        const size_t end = text.find('\n', from);
        return end == std::string::npos ? text.size() : end;
    }
};

class CSfzBuilder {
  public:
    explicit CSfzBuilder(std::string rootFolder) : m_root(std::move(rootFolder)) {}

    void ReadFile(const std::string& path, const std::string& name, const std::string& from, int depth);
    void ReadText(const std::string& text, const std::string& name, int depth);
    SfzDocument Finish() {
        EndRegion();
        if (m_nMoreProblems)
            m_doc.m_problems.push_back("... and " + std::to_string(m_nMoreProblems) +
                                       " more problems, not listed one by one");
        return std::move(m_doc);
    }

  private:
    void Problem(const std::string& where, const std::string& what) {
        if (m_doc.m_problems.size() < kMaxProblems)
            m_doc.m_problems.push_back(where + ": " + what);
        else
            ++m_nMoreProblems;
    }
    // Past a bound the rest of the instrument is not read; said once.
    void Stop(const std::string& where, const std::string& what) {
        if (!m_bStopped) Problem(where, what);
        m_bStopped = true;
    }
    // The parts of a text, each read from where the cursor stands up to its end.
    void ReadLineComment(SfzCursor& at);
    bool ReadBlockComment(SfzCursor& at); // false: not closed, the rest is not read
    void ReadHeader(SfzCursor& at);
    void ReadDirective(SfzCursor& at, int depth);
    void ReadOpcode(SfzCursor& at);
    void Header(const std::string& header, const std::string& where);
    void Opcode(const std::string& name, const std::string& value, const std::string& where);
    void EndRegion();
    std::string Expand(std::string text) const;
    void Include(const std::string& file, const std::string& where, int depth);

    std::string m_root;
    SfzDocument m_doc;
    Level m_level = Level::None;
    SfzOpcodes m_control, m_global, m_master, m_group;
    SfzRegion m_region;
    bool m_bInRegion = false;
    std::unordered_map<std::string, std::string> m_defines;
    size_t m_nLongestDefine = 0;
    std::set<std::string> m_open; // files being read, against circles
    int m_nIncludes = 0;
    std::uintmax_t m_nBytes = 0;
    size_t m_nMoreProblems = 0;
    bool m_bStopped = false;
};

// Each $NAME replaced by its value, the longest defined name at each '$' winning; one pass over the text,
// so that the cost grows with the text and not with the number of defines.
std::string CSfzBuilder::Expand(std::string text) const {
    if (text.find('$') == std::string::npos || m_defines.empty()) return text;
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t taken = 0;
        if (text[i] == '$') {
            size_t run = 1;
            while (i + run < text.size() && run < m_nLongestDefine && IsSfzNameChar(text[i + run]) &&
                   text[i + run] != '$')
                ++run;
            for (size_t length = run; length >= 2 && !taken; --length)
                if (auto it = m_defines.find(text.substr(i, length)); it != m_defines.end()) {
                    out += it->second;
                    taken = length;
                }
        }
        if (!taken) out += text[i];
        i += taken ? taken : 1;
        // No value of an instrument is this long.
        if (out.size() > kMaxValueBytes) return out.substr(0, kMaxValueBytes);
    }
    return out;
}

void CSfzBuilder::EndRegion() {
    if (!m_bInRegion) return;
    m_bInRegion = false;
    if (m_doc.m_regions.size() >= kMaxRegions) {
        Stop(m_region.m_strWhere, "more than " + std::to_string(kMaxRegions) +
                                      " regions, far more than the sampler holds; the rest is not read");
        return;
    }
    SfzRegion region;
    region.m_strWhere = m_region.m_strWhere;
    region.m_kestrova = m_region.m_kestrova;
    // The nearer level wins: region over group over master over global over control.
    for (const SfzOpcodes* level : {&m_control, &m_global, &m_master, &m_group, &m_region.m_opcodes}) {
        // key= stands for lokey, hikey and pitch_keycenter on its own level, above what lower levels said.
        if (auto key = level->find("key"); key != level->end())
            for (const char* name : {"lokey", "hikey", "pitch_keycenter"})
                region.m_opcodes[name] = key->second;
        for (const auto& [name, value] : *level)
            region.m_opcodes[name] = value;
    }
    m_doc.m_regions.push_back(std::move(region));
}

void CSfzBuilder::Header(const std::string& header, const std::string& where) {
    EndRegion();
    if (header == "control") {
        m_level = Level::Control;
        // A new <control> starts from the instrument's own folder again.
        m_control.erase("default_path");
    } else if (header == "global") {
        m_level = Level::Global;
        m_global.clear();
        m_master.clear();
        m_group.clear();
    } else if (header == "master") {
        m_level = Level::Master;
        m_master.clear();
        m_group.clear();
    } else if (header == "group") {
        m_level = Level::Group;
        m_group.clear();
    } else if (header == "region") {
        m_level = Level::Region;
        m_region = SfzRegion{};
        m_region.m_strWhere = where;
        m_bInRegion = true;
    } else {
        // <curve>, <effect>, <midi>, <sample>: nothing the sampler can hold.
        m_level = Level::Other;
        ++m_doc.m_ignoredHeaders["<" + header + ">"];
    }
}

void CSfzBuilder::Opcode(const std::string& name, const std::string& value, const std::string& where) {
    SfzValue v{value, where};
    switch (m_level) {
    case Level::Control:
        // Only what shapes the regions below is kept from <control>.
        if (name == "default_path" || name == "note_offset" || name == "octave_offset") m_control[name] = v;
        break;
    case Level::None:
    case Level::Global:
        m_global[name] = v;
        break;
    case Level::Master:
        m_master[name] = v;
        break;
    case Level::Group:
        m_group[name] = v;
        break;
    case Level::Region:
        m_region.m_opcodes[name] = v;
        break;
    case Level::Other:
        break;
    }
}

void CSfzBuilder::Include(const std::string& file, const std::string& where, int depth) {
    if (depth >= kMaxIncludeDepth) {
        Problem(where, "#include \"" + file + "\" goes deeper than " + std::to_string(kMaxIncludeDepth) +
                           " files; not read");
        return;
    }
    std::string relative = file;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::error_code ec;
    // Links and ".." are resolved on both sides first, as the comparison below looks at path parts
    // alone. With the root /kits/a, "../b/x.sfz" becomes /kits/b/x.sfz, which parts from the root
    // at "a".
    const fs::path root = fs::weakly_canonical(PathFromUtf8(m_root.empty() ? "." : m_root), ec);
    const fs::path target = fs::weakly_canonical(root / PathFromUtf8(relative), ec);
    // Outside the instrument's folder tree is a file the user did not open.
    auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    // The target lies in the tree when the comparison has used up the root's parts. Whole parts
    // are compared, so /kits/ab is not taken for a child of /kits/a. An absolute name is refused
    // even when it points inside.
    if (ec || PathFromUtf8(relative).is_absolute() || rootEnd != root.end()) {
        Problem(where, "#include \"" + file + "\" lies outside the instrument's folder; not read");
        return;
    }
    ReadFile(Utf8FromPath(target), file, where, depth + 1);
}

void CSfzBuilder::ReadFile(const std::string& path, const std::string& name, const std::string& from,
                           int depth) {
    const std::string where = from.empty() ? name : from;
    if (m_open.count(path)) {
        Problem(where, "#include \"" + name + "\" includes itself; not read again");
        return;
    }
    std::error_code ec;
    const fs::path file = PathFromUtf8(path);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || !fs::is_regular_file(file, ec)) {
        Problem(where, (from.empty() ? std::string("the file") : "#include \"" + name + "\":") +
                           " cannot be read (" + (ec ? ec.message() : "not a file") + ")");
        return;
    }
    if (size > kMaxFileBytes) {
        Problem(where, name + " is larger than 16 MB, which no instrument text is; not read");
        return;
    }
    if (!from.empty() && ++m_nIncludes > kMaxIncludes) {
        Stop(where, "more than " + std::to_string(kMaxIncludes) + " #include files; the rest is not read");
        return;
    }
    if (m_nBytes + size > kMaxTotalBytes) {
        Stop(where, "the instrument's files hold more than 32 MB of text together; the rest is not read");
        return;
    }
    m_nBytes += size;
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        Problem(where, name + " cannot be read");
        return;
    }
    m_open.insert(path);
    ReadText(text, name, depth);
    m_open.erase(path);
}

void CSfzBuilder::ReadText(const std::string& text, const std::string& name, int depth) {
    SfzCursor at{text, name};
    // A byte order mark at the start is no text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at.i = 3;
    while (at.i < text.size() && !m_bStopped) {
        const char c = text[at.i];
        if (c == '\n') {
            ++at.line;
            ++at.i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++at.i;
        } else if (text.compare(at.i, 2, "//") == 0) {
            ReadLineComment(at);
        } else if (text.compare(at.i, 2, "/*") == 0) {
            if (!ReadBlockComment(at)) return;
        } else if (c == '<') {
            ReadHeader(at);
        } else if (c == '#') {
            ReadDirective(at, depth);
        } else {
            ReadOpcode(at);
        }
    }
}

void CSfzBuilder::ReadLineComment(SfzCursor& at) {
    const size_t end = at.LineEnd(at.i);
    const std::string comment = TrimSpace(at.text.substr(at.i + 2, end - at.i - 2));
    if (comment.rfind("kestrova:", 0) == 0 && m_bInRegion) {
        for (const auto& [key, value] : KestrovaFacts(comment.substr(9)))
            m_region.m_kestrova[key] = value;
    }
    at.i = end;
}

bool CSfzBuilder::ReadBlockComment(SfzCursor& at) {
    const std::string& text = at.text;
    const size_t end = text.find("*/", at.i + 2);
    if (end == std::string::npos) {
        Problem(at.Where(), "a /* comment is not closed with */; the rest of the file is not read");
        return false;
    }
    at.line += static_cast<int>(
        std::count(text.begin() + std::ptrdiff_t(at.i), text.begin() + std::ptrdiff_t(end), '\n'));
    at.i = end + 2;
    return true;
}

void CSfzBuilder::ReadHeader(SfzCursor& at) {
    const size_t close = at.text.find('>', at.i);
    const size_t end = at.LineEnd(at.i);
    if (close == std::string::npos || close > end) {
        Problem(at.Where(), "a header is not closed with '>'; the line is skipped");
        at.i = end;
        return;
    }
    const std::string header = AsciiLower(TrimSpace(at.text.substr(at.i + 1, close - at.i - 1)));
    Header(header, at.Where());
    at.i = close + 1;
}

void CSfzBuilder::ReadDirective(SfzCursor& at, int depth) {
    const size_t end = at.LineEnd(at.i);
    std::string directive = at.text.substr(at.i, end - at.i);
    if (size_t comment = directive.find("//"); comment != std::string::npos) directive.resize(comment);
    directive = TrimSpace(directive);
    at.i = end;
    if (directive.rfind("#define", 0) == 0) {
        const std::string rest = TrimSpace(directive.substr(7));
        const size_t space = rest.find_first_of(" \t");
        const std::string key = rest.substr(0, space);
        const std::string value = space == std::string::npos ? "" : TrimSpace(rest.substr(space));
        if (key.size() < 2 || key.size() > kMaxDefineName || key[0] != '$' || value.empty()) {
            Problem(at.Where(), "#define needs a $NAME and a value");
            return;
        }
        m_defines[key] = Expand(value);
        m_nLongestDefine = std::max(m_nLongestDefine, key.size());
    } else if (directive.rfind("#include", 0) == 0) {
        const std::string rest = Expand(TrimSpace(directive.substr(8)));
        if (rest.size() < 3 || rest.front() != '"' || rest.back() != '"') {
            Problem(at.Where(), "#include needs a file name in double quotes");
            return;
        }
        Include(rest.substr(1, rest.size() - 2), at.Where(), depth);
    } else {
        Problem(at.Where(), "\"" + directive.substr(0, directive.find_first_of(" \t")) +
                                "\" is no directive (#define and #include are); the line is skipped");
    }
}

// An opcode: name=value.
void CSfzBuilder::ReadOpcode(SfzCursor& at) {
    const std::string& text = at.text;
    const size_t n = text.size();
    size_t nameEnd = at.i;
    while (nameEnd < n && IsSfzNameChar(text[nameEnd]))
        ++nameEnd;
    if (nameEnd == at.i || nameEnd >= n || text[nameEnd] != '=') {
        size_t wordEnd = at.i;
        while (wordEnd < n && !std::isspace(static_cast<unsigned char>(text[wordEnd])))
            ++wordEnd;
        Problem(at.Where(), "\"" + text.substr(at.i, std::min<size_t>(wordEnd - at.i, 40)) +
                                "\" is no opcode (name=value); skipped");
        at.i = wordEnd;
        return;
    }
    const std::string opcode = Expand(text.substr(at.i, nameEnd - at.i));
    const size_t valueEnd = SfzValueEnd(text, nameEnd, at.LineEnd(nameEnd));
    Opcode(opcode, Expand(TrimSpace(text.substr(nameEnd + 1, valueEnd - nameEnd - 1))), at.Where());
    at.i = valueEnd;
}

} // namespace

SfzDocument ParseSfzFile(const std::string& path) {
    std::error_code ec;
    // The canonical path gives both the folder that #include is held to and the entry in m_open,
    // so they match the paths Include works out later.
    fs::path file = fs::weakly_canonical(PathFromUtf8(path), ec);
    if (ec) file = PathFromUtf8(path);
    CSfzBuilder builder(Utf8FromPath(file.parent_path()));
    builder.ReadFile(Utf8FromPath(file), Utf8FromPath(file.filename()), "", 0);
    return builder.Finish();
}

SfzDocument ParseSfzText(const std::string& text, const std::string& name, const std::string& folder) {
    CSfzBuilder builder(folder);
    builder.ReadText(text, name, 0);
    return builder.Finish();
}
