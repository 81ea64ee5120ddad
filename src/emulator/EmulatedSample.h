#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where a stored sample's words are kept outside the emulator (a memory folder's file): they are read
// when first asked for, so that a command that only lists reads no audio.
class IStoredWords {
  public:
    virtual ~IStoredWords() = default;
    virtual uint32_t Frames() const = 0;
    // The words (channels interleaved); false with a sentence when they cannot be read as kept.
    virtual bool Read(std::vector<int16_t>& words, std::string& error) const = 0;

    // Words read piece by piece straight from where they are kept, so that sending a long sample needs
    // no copy of it in memory.
    class IReader {
      public:
        virtual ~IReader() = default;
        // Words [first, first + count) into out; false when they cannot be read.
        virtual bool Read(uint64_t first, size_t count, int16_t* out) = 0;
    };
    // Checks all that is kept (as Read does) and opens it for reading; null with a sentence.
    virtual std::unique_ptr<IReader> Open(std::string& error) const = 0;
};

// One sample as the emulated sampler took it in: the Sample Header's fields as received and the
// 16-bit words of all Data Packets (channels interleaved).
struct EmulatedSample {
    uint32_t number = 0;
    uint8_t bits = 0;
    uint8_t channels = 0;
    uint32_t period = 0; // nanoseconds
    uint32_t length = 0; // words per channel, as announced
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    uint8_t loopControl = 0;
    uint8_t pitch = 0;    // byte 32: the root key
    int16_t fraction = 0; // bytes 34-35: fine tune in cents
    std::string name;     // control characters replaced by '?'
    std::vector<int16_t> words;
    uint32_t packetLength = 0; // the length Begin Sample Transfer used
    uint32_t packets = 0;
    // Set over MIDI only (SMDI carries no key range): -1 and 128 make that end follow the original key.
    int16_t keyLow = -1;
    int16_t keyHigh = 128;
    // Where the words came from or are still to be read from (null for a transfer's sample); while
    // wordsPending, words is empty.
    std::shared_ptr<const IStoredWords> stored;
    bool wordsPending = false;

    // Frames kept (fewer than length when the sampler lost the tail).
    uint32_t Frames() const {
        if (wordsPending && stored) return stored->Frames();
        return channels == 0 ? 0 : uint32_t(words.size() / channels);
    }
    // Reads pending words into words; false with a sentence (words stay pending).
    bool ReadWords(std::string& error) {
        if (!wordsPending || !stored) return true;
        std::vector<int16_t> read;
        if (!stored->Read(read, error)) return false;
        words = std::move(read);
        wordsPending = false;
        return true;
    }
};
