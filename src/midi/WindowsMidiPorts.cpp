#include "midi/WindowsMidiPorts.h"

#include <windows.h>

#include <mmsystem.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "base/WindowsText.h"
#include "midi/MidiStreamReader.h"

namespace {

// winmm.dll is taken at run time: the program imports nothing beyond what every Windows loads at start.
// It stays loaded for the life of the program, since its input callbacks may still run while a port closes.
struct WinMm {
    template <typename F> F Get(const char* name) {
        return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                      : nullptr;
    }
    WinMm() : module(::LoadLibraryW(L"winmm.dll")) {
        outCount = Get<decltype(outCount)>("midiOutGetNumDevs");
        inCount = Get<decltype(inCount)>("midiInGetNumDevs");
        outCaps = Get<decltype(outCaps)>("midiOutGetDevCapsW");
        inCaps = Get<decltype(inCaps)>("midiInGetDevCapsW");
        outOpen = Get<decltype(outOpen)>("midiOutOpen");
        outClose = Get<decltype(outClose)>("midiOutClose");
        outShort = Get<decltype(outShort)>("midiOutShortMsg");
        outPrepare = Get<decltype(outPrepare)>("midiOutPrepareHeader");
        outUnprepare = Get<decltype(outUnprepare)>("midiOutUnprepareHeader");
        outLong = Get<decltype(outLong)>("midiOutLongMsg");
        inOpen = Get<decltype(inOpen)>("midiInOpen");
        inClose = Get<decltype(inClose)>("midiInClose");
        inPrepare = Get<decltype(inPrepare)>("midiInPrepareHeader");
        inUnprepare = Get<decltype(inUnprepare)>("midiInUnprepareHeader");
        inAdd = Get<decltype(inAdd)>("midiInAddBuffer");
        inStart = Get<decltype(inStart)>("midiInStart");
        inReset = Get<decltype(inReset)>("midiInReset");
    }
    bool Lists() const { return outCount && inCount && outCaps && inCaps; }
    bool Opens() const {
        return outOpen && outClose && outShort && outPrepare && outUnprepare && outLong && inOpen &&
               inClose && inPrepare && inUnprepare && inAdd && inStart && inReset;
    }

    HMODULE module;
    UINT(WINAPI* outCount)() = nullptr;
    UINT(WINAPI* inCount)() = nullptr;
    MMRESULT(WINAPI* outCaps)(UINT_PTR, LPMIDIOUTCAPSW, UINT) = nullptr;
    MMRESULT(WINAPI* inCaps)(UINT_PTR, LPMIDIINCAPSW, UINT) = nullptr;
    MMRESULT(WINAPI* outOpen)(LPHMIDIOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD) = nullptr;
    MMRESULT(WINAPI* outClose)(HMIDIOUT) = nullptr;
    MMRESULT(WINAPI* outShort)(HMIDIOUT, DWORD) = nullptr;
    MMRESULT(WINAPI* outPrepare)(HMIDIOUT, LPMIDIHDR, UINT) = nullptr;
    MMRESULT(WINAPI* outUnprepare)(HMIDIOUT, LPMIDIHDR, UINT) = nullptr;
    MMRESULT(WINAPI* outLong)(HMIDIOUT, LPMIDIHDR, UINT) = nullptr;
    MMRESULT(WINAPI* inOpen)(LPHMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD) = nullptr;
    MMRESULT(WINAPI* inClose)(HMIDIIN) = nullptr;
    MMRESULT(WINAPI* inPrepare)(HMIDIIN, LPMIDIHDR, UINT) = nullptr;
    MMRESULT(WINAPI* inUnprepare)(HMIDIIN, LPMIDIHDR, UINT) = nullptr;
    MMRESULT(WINAPI* inAdd)(HMIDIIN, LPMIDIHDR, UINT) = nullptr;
    MMRESULT(WINAPI* inStart)(HMIDIIN) = nullptr;
    MMRESULT(WINAPI* inReset)(HMIDIIN) = nullptr;
};

WinMm& Api() {
    static WinMm api;
    return api;
}

constexpr size_t kBuffers = 4;
constexpr DWORD kBufferBytes = 1024; // several SysEx answers each; a longer one arrives in pieces
constexpr size_t kMaxPending = 1 << 20;

// One input and one output of the same name. The input callback runs on a thread of WinMM's: it only
// copies bytes into the queue (and gives a filled SysEx buffer back), under the mutex.
class WinMmConnection : public IMidiConnection {
  public:
    ~WinMmConnection() override {
        if (m_in) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_closing = true;
            }
            Api().inReset(m_in); // hands every buffer back, marked done
            for (auto& h : m_headers)
                Api().inUnprepare(m_in, &h, sizeof h);
            Api().inClose(m_in);
        }
        if (m_out) Api().outClose(m_out);
    }

    bool Open(UINT out, UINT in, std::string& error) {
        if (Api().outOpen(&m_out, out, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            m_out = nullptr;
            error = "the MIDI output could not be opened (is another program using it?)";
            return false;
        }
        if (Api().inOpen(&m_in, in, reinterpret_cast<DWORD_PTR>(&WinMmConnection::Callback),
                         reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
            m_in = nullptr;
            error = "the MIDI input could not be opened (is another program using it?)";
            return false;
        }
        for (size_t i = 0; i < kBuffers; ++i) {
            MIDIHDR& h = m_headers[i];
            h = MIDIHDR{};
            h.lpData = m_data[i];
            h.dwBufferLength = kBufferBytes;
            if (Api().inPrepare(m_in, &h, sizeof h) != MMSYSERR_NOERROR ||
                Api().inAdd(m_in, &h, sizeof h) != MMSYSERR_NOERROR) {
                error = "the MIDI input takes no buffer for SysEx";
                return false;
            }
        }
        if (Api().inStart(m_in) != MMSYSERR_NOERROR) {
            error = "the MIDI input does not start";
            return false;
        }
        return true;
    }

    bool Write(const uint8_t* data, size_t size, std::string& error) override {
        if (size == 0) return true;
        if (data[0] != 0xF0) {
            DWORD packed = 0;
            for (size_t i = 0; i < size && i < 3; ++i)
                packed |= DWORD(data[i]) << (8 * i);
            if (Api().outShort(m_out, packed) == MMSYSERR_NOERROR) return true;
            error = "the MIDI output refused a message";
            return false;
        }
        MIDIHDR h{};
        std::vector<char> bytes(data, data + size);
        h.lpData = bytes.data();
        h.dwBufferLength = DWORD(size);
        h.dwBytesRecorded = DWORD(size);
        if (Api().outPrepare(m_out, &h, sizeof h) != MMSYSERR_NOERROR ||
            Api().outLong(m_out, &h, sizeof h) != MMSYSERR_NOERROR) {
            Api().outUnprepare(m_out, &h, sizeof h);
            error = "the MIDI output refused a SysEx message";
            return false;
        }
        // The bytes leave at 3125 a second; the buffer is ours again when the driver marks it done.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000 + size / 3);
        while ((h.dwFlags & MHDR_DONE) == 0 && std::chrono::steady_clock::now() < until)
            ::Sleep(1);
        const bool done = (h.dwFlags & MHDR_DONE) != 0;
        while (Api().outUnprepare(m_out, &h, sizeof h) == MIDIERR_STILLPLAYING)
            ::Sleep(1);
        if (!done) error = "the MIDI output did not take the message in time";
        return done;
    }

    int Read(uint8_t* buffer, size_t max, int timeoutMs, std::string&) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_pending.empty(); });
        size_t n = 0;
        while (n < max && !m_pending.empty()) {
            buffer[n++] = m_pending.front();
            m_pending.pop_front();
        }
        return int(n);
    }

  private:
    static void CALLBACK Callback(HMIDIIN in, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
        // WinMM hands our pointer and its buffers back as DWORD_PTR.
        auto* self = reinterpret_cast<WinMmConnection*>(instance); // NOLINT(performance-no-int-to-ptr)
        std::lock_guard<std::mutex> lock(self->m_mutex);
        if (message == MIM_DATA) {
            const uint8_t status = uint8_t(param1 & 0xFF);
            const size_t length = status >= 0xF8 ? 1 : 1 + MidiDataLength(status);
            for (size_t i = 0; i < length; ++i)
                self->Push(uint8_t((param1 >> (8 * i)) & 0xFF));
        } else if (message == MIM_LONGDATA) {
            auto* h = reinterpret_cast<MIDIHDR*>(param1); // NOLINT(performance-no-int-to-ptr)
            for (DWORD i = 0; i < h->dwBytesRecorded && i < h->dwBufferLength; ++i)
                self->Push(uint8_t(h->lpData[i]));
            if (!self->m_closing) Api().inAdd(in, h, sizeof *h);
        }
        self->m_ready.notify_one();
    }

    void Push(uint8_t b) {
        if (m_pending.size() < kMaxPending) m_pending.push_back(b);
    }

    HMIDIOUT m_out = nullptr;
    HMIDIIN m_in = nullptr;
    MIDIHDR m_headers[kBuffers] = {};
    char m_data[kBuffers][kBufferBytes] = {};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<uint8_t> m_pending;
    bool m_closing = false;
};

} // namespace

std::vector<MidiPortInfo> WindowsMidiPorts::List() {
    m_discoveryError.clear();
    WinMm& mm = Api();
    if (!mm.Lists()) {
        m_discoveryError = "winmm.dll could not be loaded: Windows shows no MIDI devices";
        return {};
    }
    std::vector<MidiPortInfo> ports;
    const UINT outs = mm.outCount();
    const UINT ins = mm.inCount();
    for (UINT o = 0; o < outs && o < 256; ++o) {
        MIDIOUTCAPSW out{};
        if (mm.outCaps(o, &out, sizeof out) != MMSYSERR_NOERROR) continue;
        if (out.wTechnology != MOD_MIDIPORT) continue; // synthesizers and mappers are no cable to a sampler
        const std::string name = Utf8FromWide(out.szPname);
        // The input of the same name closes the loop (handshakes, read-backs).
        for (UINT i = 0; i < ins && i < 256; ++i) {
            MIDIINCAPSW in{};
            if (mm.inCaps(i, &in, sizeof in) != MMSYSERR_NOERROR || Utf8FromWide(in.szPname) != name)
                continue;
            MidiPortInfo info;
            info.id = "winmm:" + std::to_string(o) + "," + std::to_string(i);
            info.name = name;
            ports.push_back(std::move(info));
            break;
        }
    }
    if (ports.empty()) m_discoveryError = "Windows lists no MIDI interface with an input and an output";
    return ports;
}

std::unique_ptr<IMidiConnection> WindowsMidiPorts::Open(const MidiPortInfo& port, std::string& error) {
    unsigned out = 0, in = 0;
    char rest = 0;
    if (std::sscanf(port.id.c_str(), "winmm:%u,%u%c", &out, &in, &rest) != 2) {
        error = "\"" + port.id + "\" is no Windows MIDI port";
        return nullptr;
    }
    if (!Api().Opens()) {
        error = "winmm.dll lacks the MIDI functions";
        return nullptr;
    }
    auto connection = std::make_unique<WinMmConnection>();
    if (!connection->Open(UINT(out), UINT(in), error)) return nullptr;
    return connection;
}
