#include "convert/SndfileOpen.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/Utf8Path.h"

namespace {

// libsndfile reads its own files 8 KiB at a time; through a stream with a buffer of 1 MiB the file is
// read in large sequential blocks instead.
constexpr size_t kReadBuffer = 1u << 20;

struct Stream {
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;
    ~Stream() {
        if (file) std::fclose(file);
    }
};

std::FILE* FileOf(void* data) {
    return static_cast<Stream*>(data)->file;
}

sf_count_t Length(void* data) {
    struct stat st {};
    if (fstat(fileno(FileOf(data)), &st) != 0) return -1;
    return sf_count_t(st.st_size);
}

sf_count_t Seek(sf_count_t offset, int whence, void* data) {
    if (fseeko(FileOf(data), off_t(offset), whence) != 0) return -1;
    return sf_count_t(ftello(FileOf(data)));
}

sf_count_t ReadSome(void* out, sf_count_t count, void* data) {
    return sf_count_t(std::fread(out, 1, size_t(count), FileOf(data)));
}

sf_count_t WriteNone(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t Tell(void* data) {
    return sf_count_t(ftello(FileOf(data)));
}

SF_VIRTUAL_IO g_io = {Length, Seek, ReadSome, WriteNone, Tell};

// The stream of each open file, until it is closed.
std::mutex g_mutex;
std::unordered_map<SNDFILE*, std::unique_ptr<Stream>> g_streams;

} // namespace

SNDFILE* OpenSndfileForReading(const std::string& path, SF_INFO& info) {
    auto stream = std::make_unique<Stream>();
    stream->file = OpenUtf8File(path, "rb");
    if (!stream->file) return sf_open(path.c_str(), SFM_READ, &info); // for libsndfile's own error text
    stream->buffer = std::make_unique<char[]>(kReadBuffer);
    std::setvbuf(stream->file, stream->buffer.get(), _IOFBF, kReadBuffer);
    SNDFILE* file = sf_open_virtual(&g_io, SFM_READ, &info, stream.get());
    if (!file) return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_streams[file] = std::move(stream);
    return file;
}

void CloseSndfile(SNDFILE* file) {
    if (!file) return;
    sf_close(file);
    std::unique_ptr<Stream> stream;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_streams.find(file);
    if (it == g_streams.end()) return;
    stream = std::move(it->second);
    g_streams.erase(it);
}
