#include "convert/ConvertCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "base/Utf8Path.h"

namespace fs = std::filesystem;

namespace {

// Bumped whenever the converted files would come out differently.
constexpr const char* kConversionVersion = "1";

uint64_t Fnv1a(const std::string& text, uint64_t hash) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

} // namespace

CConvertCache::CConvertCache(std::string folder, uint64_t limitBytes)
    : m_strFolder(std::move(folder)), m_nLimit(limitBytes) {}

std::string CConvertCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/Kestrova/converted";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.cache/Kestrova/converted";
}

std::string CConvertCache::Key(const std::string& path, uint64_t size, int64_t mtime,
                               const ConvertSettings& settings) {
    const std::string text = std::string(kConversionVersion) + '\n' + path + '\n' + std::to_string(size) +
                             '\n' + std::to_string(mtime) + '\n' + std::to_string(settings.m_nTargetRate) +
                             '\n' + MixDownText(settings.m_eMixDown);
    char key[40];
    std::snprintf(key, sizeof key, "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(text, 0xCBF29CE484222325ull)),
                  static_cast<unsigned long long>(Fnv1a(text, 0x84222325CBF29CE4ull)));
    return key;
}

std::string CConvertCache::PathFor(const std::string& key) const {
    return m_strFolder + "/" + key + ".wav";
}

bool CConvertCache::Lookup(const std::string& key, std::string& path) {
    path = PathFor(key);
    std::error_code ec;
    if (!fs::is_regular_file(PathFromUtf8(path), ec)) return false;
    fs::last_write_time(PathFromUtf8(path), fs::file_time_type::clock::now(), ec);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handedOut.insert(path);
    return true;
}

bool CConvertCache::Prepare(std::string& error) {
    std::error_code ec;
    const fs::path folder = PathFromUtf8(m_strFolder);
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        error = "the cache folder " + m_strFolder + " cannot be made (" +
                (ec ? ec.message() : "not a folder") + "); check its permissions or free some space";
        return false;
    }
    return true;
}

std::string CConvertCache::TempPath(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strFolder + "/" + key + ".tmp-" + std::to_string(::getpid()) + "-" +
           std::to_string(++m_nTempCounter);
}

bool CConvertCache::Commit(const std::string& temp, const std::string& key, std::string& path,
                           std::string& error) {
    path = PathFor(key);
    std::error_code ec;
    fs::rename(PathFromUtf8(temp), PathFromUtf8(path), ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(PathFromUtf8(temp), ignored);
        error =
            "the converted file cannot be put in the cache folder " + m_strFolder + " (" + ec.message() + ")";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handedOut.insert(path);
    }
    Evict();
    return true;
}

void CConvertCache::Evict() {
    struct Item {
        fs::path path;
        fs::file_time_type time;
        uint64_t size;
    };
    std::vector<Item> items;
    uint64_t total = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(PathFromUtf8(m_strFolder), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        const fs::path& p = it->path();
        const auto time = fs::last_write_time(p, fileError);
        if (fileError) continue;
        // Leftovers of a conversion that was killed: gone after a day.
        if (Utf8FromPath(p.filename()).find(".tmp-") != std::string::npos) {
            if (now - time > std::chrono::hours(24)) fs::remove(p, fileError);
            continue;
        }
        if (p.extension() != ".wav") continue;
        const uint64_t size = it->file_size(fileError);
        if (fileError) continue;
        items.push_back({p, time, size});
        total += size;
    }
    if (total <= m_nLimit) return;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.time < b.time; });
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Item& item : items) {
        if (total <= m_nLimit) break;
        if (m_handedOut.count(Utf8FromPath(item.path))) continue;
        std::error_code removeError;
        if (fs::remove(item.path, removeError)) total -= item.size;
    }
}
