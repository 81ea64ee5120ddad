#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The audio of one sample, read from its file packet by packet. Nothing stays mapped while the
// sampler takes the data, so a file that shrinks under a running batch ends that sample with a
// message instead of killing the program.
class CSampleReader {
  public:
    CSampleReader() = default;
    ~CSampleReader();
    CSampleReader(const CSampleReader&) = delete;
    CSampleReader& operator=(const CSampleReader&) = delete;

    // Opens the file for reading; dataOffset is where its first audio byte lies.
    bool Open(const std::string& path, uint64_t dataOffset);
    void Close();
    // Reads `bytes` bytes from `offset` within the audio; false when the file ends first.
    bool Read(uint64_t offset, uint8_t* out, uint32_t bytes);
    // For a file of our own (a converted sample in the cache, which nobody else writes): Take reads its
    // `audioBytes` bytes of audio in blocks of 1 MiB instead of packet by packet. 0: packet by packet.
    void ReadInBlocks(uint64_t audioBytes);
    // Read, through the blocks when asked for.
    bool Take(uint64_t offset, uint8_t* out, uint32_t bytes);

  private:
    uint64_t m_nAudioBytes = 0; // 0: no blocks
    std::vector<uint8_t> m_block;
    uint64_t m_nBlockAt = 0; // offset within the audio of m_block's first byte
    // The file descriptor, or on Windows the HANDLE; -1 when closed.
    intptr_t m_file = -1;
    uint64_t m_dataOffset = 0;
};
