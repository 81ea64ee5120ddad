/*
 * Open makes a socket pair, gives one end and the open file to a thread running Feed, and returns
 * the other end. The destructor waits for that thread, so the reader must first drain the stream
 * or close its descriptor.
 */
#include "convert/FileStream.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Feed(int source, int sink) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const char* p = buffer.data();
        ssize_t left = got;
        // A send may take only part of the buffer.
        while (left > 0) {
            // MSG_NOSIGNAL: a reader that stops early closes its end, which ends this loop without SIGPIPE.
            const ssize_t sent = ::send(sink, p, size_t(left), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) {
                ::close(source);
                ::close(sink);
                return;
            }
            p += sent;
            left -= sent;
        }
    }
    ::close(source);
    ::close(sink);
}

} // namespace

int CFileStream::Open(const std::string& path) {
    const int source = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return -1;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        ::close(source);
        return -1;
    }
    // From here the thread owns and closes source and pair[1]; call Open once per object, as a
    // joinable std::thread cannot be assigned over.
    m_feeder = std::thread(Feed, source, pair[1]);
    return pair[0];
}
