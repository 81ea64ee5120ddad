#include "midi/WindowsMidiPorts.h"

#include <windows.h>

#include <mmsystem.h>

#include "base/WindowsText.h"

namespace {

// winmm.dll is taken at run time: the program imports nothing beyond what every Windows loads at start.
struct WinMm {
    using NumDevs = UINT(WINAPI*)();
    using OutCaps = MMRESULT(WINAPI*)(UINT_PTR, LPMIDIOUTCAPSW, UINT);
    using InCaps = MMRESULT(WINAPI*)(UINT_PTR, LPMIDIINCAPSW, UINT);
    HMODULE module = nullptr;
    NumDevs outCount = nullptr;
    NumDevs inCount = nullptr;
    OutCaps outCaps = nullptr;
    InCaps inCaps = nullptr;

    WinMm() {
        module = ::LoadLibraryW(L"winmm.dll");
        if (module == nullptr) return;
        outCount =
            reinterpret_cast<NumDevs>(reinterpret_cast<void*>(::GetProcAddress(module, "midiOutGetNumDevs")));
        inCount =
            reinterpret_cast<NumDevs>(reinterpret_cast<void*>(::GetProcAddress(module, "midiInGetNumDevs")));
        outCaps = reinterpret_cast<OutCaps>(
            reinterpret_cast<void*>(::GetProcAddress(module, "midiOutGetDevCapsW")));
        inCaps =
            reinterpret_cast<InCaps>(reinterpret_cast<void*>(::GetProcAddress(module, "midiInGetDevCapsW")));
    }
    ~WinMm() {
        if (module != nullptr) ::FreeLibrary(module);
    }
    WinMm(const WinMm&) = delete;
    WinMm& operator=(const WinMm&) = delete;
    bool Ok() const { return outCount && inCount && outCaps && inCaps; }
};

constexpr const char* kNotYet = "this version lists the Windows MIDI ports but cannot open them yet; use "
                                "the SCSI link, or the Linux build for MIDI";

} // namespace

std::vector<MidiPortInfo> WindowsMidiPorts::List() {
    m_discoveryError.clear();
    WinMm mm;
    if (!mm.Ok()) {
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
            info.accessible = false;
            info.accessError = kNotYet;
            ports.push_back(std::move(info));
            break;
        }
    }
    if (ports.empty()) m_discoveryError = "Windows lists no MIDI interface with an input and an output";
    return ports;
}

std::unique_ptr<IMidiConnection> WindowsMidiPorts::Open(const MidiPortInfo&, std::string& error) {
    error = kNotYet;
    return nullptr;
}
