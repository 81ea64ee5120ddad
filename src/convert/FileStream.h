#pragma once

#include <string>
#include <thread>

// A file's bytes offered as a stream (a socket that a thread fills), for readers that go to the end of a
// stream but stop at an estimate of the length when they can see the whole file.
class CFileStream {
  public:
    CFileStream() = default;
    ~CFileStream() {
        if (m_feeder.joinable()) m_feeder.join();
    }
    CFileStream(const CFileStream&) = delete;
    CFileStream& operator=(const CFileStream&) = delete;

    // The descriptor to read from, -1 when the file cannot be opened. The reader owns it and closes it;
    // the thread stops when it is closed.
    int Open(const std::string& path);

  private:
    std::thread m_feeder;
};
