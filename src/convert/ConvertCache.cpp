#include "convert/ConvertCache.h"

#include "base/HomeFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "base/Utf8Path.h"
#include "convert/StreamHash.h"

namespace fs = std::filesystem;

namespace {

// Bumped whenever the converted files would come out differently.
constexpr const char* kConversionVersion = "3";
constexpr size_t kHashedBytes = size_t(64) * 1024;
constexpr size_t kWholeHashBlock = size_t(1) << 20;

// Takes the hash so far and returns the new one, so that several pieces can be chained into one
// hash.
uint64_t Fnv1a(const unsigned char* data, size_t size, uint64_t hash) {
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

uint64_t Fnv1a(const std::string& text, uint64_t hash) {
    return Fnv1a(reinterpret_cast<const unsigned char*>(text.data()), text.size(), hash);
}

// Matches the names made by TempPath and by WriteNote; a change to the marker has to be made in
// all three.
bool IsTemporary(const fs::path& p) {
    return p.filename().string().find(".tmp-") != std::string::npos;
}

// Cuts off four characters, so the name must end in .wav as PathFor makes it: ab.wav gives ab.txt.
std::string NotePath(const std::string& wave) {
    return wave.substr(0, wave.size() - 4) + ".txt";
}

void WriteNote(const std::string& path, const ConversionWarnings& w) {
    std::error_code ec;
    if (!w.Any()) {
        fs::remove(PathFromUtf8(path), ec);
        return;
    }
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    {
        UniqueFile file(OpenUtf8File(temp, "w"));
        if (!file) return;
        std::fprintf(file.get(), "%llu %llu %llu %llu %llu %.3f\n",
                     static_cast<unsigned long long>(w.m_nDeclaredFrames),
                     static_cast<unsigned long long>(w.m_nPresentFrames),
                     static_cast<unsigned long long>(w.m_nClipped),
                     static_cast<unsigned long long>(w.m_nSamples),
                     static_cast<unsigned long long>(w.m_nNonFinite), w.m_dNormaliseDb);
    }
    fs::rename(PathFromUtf8(temp), PathFromUtf8(path), ec);
    if (ec) fs::remove(PathFromUtf8(temp), ec);
}

ConversionWarnings ReadNote(const std::string& path) {
    ConversionWarnings w;
    UniqueFile file(OpenUtf8File(path, "r"));
    if (!file) return w;
    unsigned long long v[5] = {};
    double db = 0.0;
    if (std::fscanf(file.get(), "%llu %llu %llu %llu %llu %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &db) != 6)
        return {};
    w.m_nDeclaredFrames = v[0];
    w.m_nPresentFrames = v[1];
    w.m_nClipped = v[2];
    w.m_nSamples = v[3];
    w.m_nNonFinite = v[4];
    w.m_dNormaliseDb = db <= 0.0 && db > -400.0 ? db : 0.0;
    return w;
}

} // namespace

CConvertCache::CConvertCache(std::string folder, uint64_t limitBytes)
    : m_strFolder(std::move(folder)), m_nLimit(limitBytes) {
    // Clears away what killed processes left behind, even if this run never converts anything.
    RemoveStaleTemporaries();
}

std::string CConvertCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative or empty value is ignored; otherwise the cache would move with the working
    // directory.
    if (xdg && *xdg == '/') return std::string(xdg) + "/Kestrova/converted";
    const std::string home = HomeFolder();
    return (home.empty() ? std::string("/tmp") : home) + "/.cache/Kestrova/converted";
}

bool CConvertCache::ContentHash(const std::string& path, uint64_t& hash, bool whole) {
    UniqueFile file(OpenUtf8File(path, "rb"));
    if (!file) return false;
    if (whole) {
        CStreamHash stream;
        std::vector<unsigned char> block(kWholeHashBlock);
        for (;;) {
            const size_t got = std::fread(block.data(), 1, block.size(), file.get());
            stream.Add(block.data(), got);
            if (got < block.size()) break;
        }
        hash = stream.Value();
        return !std::ferror(file.get());
    }
    std::vector<unsigned char> buffer(kHashedBytes);
    hash = 0xCBF29CE484222325ull;
    const size_t head = std::fread(buffer.data(), 1, buffer.size(), file.get());
    hash = Fnv1a(buffer.data(), head, hash);
    if (head < kHashedBytes) return !std::ferror(file.get());
    if (std::fseek(file.get(), -long(kHashedBytes), SEEK_END) != 0) return false;
    const size_t tail = std::fread(buffer.data(), 1, buffer.size(), file.get());
    hash = Fnv1a(buffer.data(), tail, hash);
    return !std::ferror(file.get());
}

// The line breaks keep neighbouring numbers apart: 12 and 3 must not read like 1 and 23. A new
// conversion version changes every key, so older files are no longer found.
std::string CConvertCache::Key(const CacheSource& s, const ConvertSettings& settings) {
    const std::string text = std::string(kConversionVersion) + '\n' + s.m_strPath + '\n' +
                             std::to_string(s.m_nSize) + '\n' + std::to_string(s.m_nModified) + '\n' +
                             std::to_string(s.m_nFileNumber) + '\n' + std::to_string(s.m_nChanged) + '\n' +
                             std::to_string(s.m_nContentHash) + '\n' +
                             std::to_string(settings.m_nTargetRate) + '\n' +
                             MixDownText(settings.m_eMixDown) + '\n' + (settings.m_bNormalise ? "n" : "-");
    char key[40];
    // The same text is hashed from two starting values, giving 32 hex digits, which fit into the
    // buffer with their end mark.
    std::snprintf(key, sizeof key, "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(text, 0xCBF29CE484222325ull)),
                  static_cast<unsigned long long>(Fnv1a(text, 0x84222325CBF29CE4ull)));
    return key;
}

std::string CConvertCache::PathFor(const std::string& key) const {
    return m_strFolder + "/" + key + ".wav";
}

bool CConvertCache::Lookup(const std::string& key, std::string& path, ConversionWarnings* warnings) {
    path = PathFor(key);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A file handed out before may have gone since (the cache was cleared while the program ran).
    if (std::error_code gone; m_held.count(path) && !fs::is_regular_file(PathFromUtf8(path), gone)) {
        m_held.erase(path);
        m_heldOrder.erase(std::remove(m_heldOrder.begin(), m_heldOrder.end(), path), m_heldOrder.end());
    }
    if (!m_held.count(path)) {
        CFileLock fileLock;
        // A file another process is removing right now cannot be locked: convert again.
        if (!fileLock.TryShared(path)) return false;
        std::error_code ec;
        if (!fs::is_regular_file(PathFromUtf8(path), ec)) return false;
        HandOut(path, std::move(fileLock));
    }
    std::error_code ec;
    fs::last_write_time(PathFromUtf8(path), fs::file_time_type::clock::now(), ec);
    if (warnings) *warnings = ReadNote(NotePath(path));
    return true;
}

bool CConvertCache::Prepare(std::string& error) {
    std::error_code ec;
    const fs::path folder = PathFromUtf8(m_strFolder);
    fs::create_directories(folder, ec);
    // A path that exists but is not a folder may give no error code, hence the second test and its
    // own wording.
    if (ec || !fs::is_directory(folder, ec)) {
        error = "the cache folder " + m_strFolder + " cannot be made (" +
                (ec ? ec.message() : "not a folder") + "); check its permissions or free some space";
        return false;
    }
    return true;
}

std::string CConvertCache::TempPath(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string temp = m_strFolder + "/" + key + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(++m_nTempCounter);
    // Created and locked here, so that a cleaner in another process knows it is being written.
    UniqueFile file(OpenUtf8File(temp, "wb"));
    if (file) {
        file.reset();
        CFileLock fileLock;
        if (fileLock.TryExclusive(temp)) m_writing[temp] = std::move(fileLock);
    }
    return temp;
}

void CConvertCache::Discard(const std::string& temp) {
    std::error_code ec;
    fs::remove(PathFromUtf8(temp), ec);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writing.erase(temp);
}

bool CConvertCache::Commit(const std::string& temp, const std::string& key,
                           const ConversionWarnings& warnings, std::string& path, std::string& error) {
    path = PathFor(key);
    std::error_code ec;
    // The note goes first, so that whoever finds the converted file under its final name finds its
    // warnings too.
    WriteNote(NotePath(path), warnings);
    // Both names lie in the same folder, so the finished file appears in one step and is not seen
    // half written.
    fs::rename(PathFromUtf8(temp), PathFromUtf8(path), ec);
    if (ec) {
        Discard(temp);
        error =
            "the converted file cannot be put in the cache folder " + m_strFolder + " (" + ec.message() + ")";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lock taken while writing stays with the file under its new name; shared from now on.
        m_writing.erase(temp);
        CFileLock fileLock;
        fileLock.TryShared(path);
        HandOut(path, std::move(fileLock));
    }
    // Called after the block has released the mutex, because Evict locks it again. The new file is
    // in m_handedOut by now and is spared.
    Evict();
    return true;
}

// The caller must hold m_mutex. The path stays in m_handedOut even without a lock, so this process
// does not evict a file it has given out.
void CConvertCache::HandOut(const std::string& path, CFileLock lock) {
    m_handedOut.insert(path);
    if (!lock.Held()) return;
    // Keeps m_heldOrder to one entry per path when a lock is replaced.
    const bool known = m_held.count(path) != 0;
    m_held[path] = std::move(lock);
    if (!known) m_heldOrder.push_back(path);
    // Limits the locks held at once. The oldest is let go first, after which another process may
    // evict that file.
    while (m_heldOrder.size() > kMaxHeldLocks) {
        m_held.erase(m_heldOrder.front());
        m_heldOrder.pop_front();
    }
}

void CConvertCache::RemoveStaleTemporaries() {
    std::error_code ec;
    // A missing folder sets ec, and the loop does not run.
    for (fs::directory_iterator it(PathFromUtf8(m_strFolder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!IsTemporary(it->path()) || !it->is_regular_file(fileError)) continue;
        const std::string path = Utf8FromPath(it->path());
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Files this process is writing are known from m_writing and are not probed.
            if (m_writing.count(path)) continue;
        }
        CFileLock probe;
        // Locked: a conversion is writing it. Free: its writer was killed.
        if (probe.TryExclusive(path)) fs::remove(it->path(), fileError);
    }
}

void CConvertCache::Evict() {
    // Done before measuring, so that abandoned files do not push out finished ones.
    RemoveStaleTemporaries();
    struct Item {
        fs::path path;
        fs::file_time_type time;
        uint64_t size;
    };
    std::vector<Item> items;
    uint64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(PathFromUtf8(m_strFolder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        const fs::path& p = it->path();
        const uint64_t size = it->file_size(fileError);
        if (fileError) continue;
        // Files being written count against the bound, too.
        total += size;
        // Notes add to the total but are not candidates; each goes together with its WAV file.
        if (IsTemporary(p) || p.extension() != ".wav") continue;
        const auto time = fs::last_write_time(p, fileError);
        if (fileError) continue;
        items.push_back({p, time, size});
    }
    if (total <= m_nLimit) return;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
    std::lock_guard<std::mutex> lock(m_mutex);
    // With a limit of 100 and files of 50, 40 and 30, oldest first, removing the 50 brings 120
    // down to 70 and the loop ends. Files in use are passed over, so the total may stay above the
    // limit.
    for (const Item& item : items) {
        if (total <= m_nLimit) break;
        const std::string path = Utf8FromPath(item.path);
        if (m_handedOut.count(path)) continue;
        CFileLock exclusive;
        // Another process still has to send it.
        if (!exclusive.TryExclusive(path)) continue;
        std::error_code removeError;
        // Only a file that was really removed lowers the total; its note's few bytes stay counted
        // until the next run.
        if (fs::remove(item.path, removeError)) {
            total -= item.size;
            fs::remove(PathFromUtf8(NotePath(path)), removeError);
        }
    }
}
