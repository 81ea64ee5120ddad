#include "cli/CliSession.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/CancelToken.h"
#include "base/Utf8Path.h"
#include "cli/CliCancel.h"
#include "cli/CliSettingsStore.h"
#include "detect/SamplerModels.h"
#include "emulator/CEmulatedBus.h"
#include "emulator/SampleMemoryFolder.h"
#include "scsi/CScsiPort.h"

namespace {

// The whole text must be a decimal number. It is read as unsigned first, so that 256 is refused
// instead of wrapping to 0; on failure value stays as it was.
bool ReadByte(const std::string& text, uint8_t& value) {
    unsigned number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || number > 255)
        return false;
    value = uint8_t(number);
    return true;
}

// "H:C:T:L", four numbers from 0 to 255.
bool ParseAddress(const std::string& text, uint8_t address[4]) {
    std::string parts[4];
    int count = 0;
    for (char c : text) {
        if (c == ':') {
            // Checked before the next character is stored, so count stays a valid index into
            // parts. "2:0:5:0" has three colons and fills all four.
            if (++count > 3) return false;
        } else {
            parts[count] += c;
        }
    }
    bool ok = count == 3;
    // Stops at the first bad part, so address may be partly written when this returns false.
    for (int i = 0; ok && i < 4; ++i)
        ok = ReadByte(parts[i], address[i]);
    return ok;
}

// a and b name the same folder, or one lies inside the other.
bool SameOrNested(const std::string& a, const std::string& b) {
    std::error_code ec;
    const std::filesystem::path x = std::filesystem::weakly_canonical(PathFromUtf8(a), ec);
    const std::filesystem::path y = std::filesystem::weakly_canonical(PathFromUtf8(b), ec);
    auto inside = [](const std::filesystem::path& outer, const std::filesystem::path& inner) {
        auto o = outer.begin(), i = inner.begin();
        for (; o != outer.end() && i != inner.end(); ++o, ++i) {
            if (o->empty()) break; // a trailing separator
            if (*o != *i) return false;
        }
        return o == outer.end() || o->empty();
    };
    return inside(x, y) || inside(y, x);
}

} // namespace

void AddSessionOptions(CLI::App* command, CliSessionOptions& options) {
    CLI::Option* emulate = AddBusOptions(command, options.bus);
    command
        ->add_option("--emulate-dump", options.emulateDump,
                     "With --emulate: write what the emulated sampler received to DIR (one WAV file per "
                     "sample and DIR/manifest.json)")
        ->type_name("DIR")
        ->needs(emulate);
    command
        ->add_option("--emulate-memory", options.emulateMemory,
                     "With --emulate: the emulated sampler starts with the samples kept in DIR (when "
                     "DIR/manifest.json exists) and keeps what it holds there at the end, so separate "
                     "commands work on one memory")
        ->type_name("DIR")
        ->needs(emulate);
    command->add_flag("--no-wait", options.noWait,
                      "With --emulate-memory: when another command uses the folder, exit with status 1 "
                      "instead of waiting for it");
    command
        ->add_option("--device", options.device,
                     "The sampler's device, /dev/sgN or H:C:T:L (adapter:channel:target:lun); it is "
                     "checked with INQUIRY instead of searching every bus")
        ->check(
            [](const std::string& text) -> std::string {
                uint8_t address[4] = {};
                if (text.rfind("/dev/", 0) == 0 || ParseAddress(text, address)) return {};
                return "\"" + text + "\" is neither /dev/sgN nor H:C:T:L (four numbers from 0 to 255)";
            },
            "DEVICE");
}

CliSession::CliSession(CliSessionOptions options) : m_options(std::move(options)) {}

// Defined here because the header only declares CScsiPort, ISettingsStore and CSampleMemoryFolder,
// and unique_ptr needs their full types to delete them.
CliSession::~CliSession() = default;

bool CliSession::Open(std::string& error) {
    if (!m_options.emulateDump.empty() && m_options.bus.emulate.empty()) {
        error = "--emulate-dump needs --emulate: only the emulated sampler can show what it received";
        m_errorCode = "usage";
        return false;
    }
    if (!m_options.emulateDump.empty() && !m_options.emulateMemory.empty() &&
        SameOrNested(m_options.emulateDump, m_options.emulateMemory)) {
        error =
            "--emulate-dump " + m_options.emulateDump + " and --emulate-memory " + m_options.emulateMemory +
            " are the same folder or one holds the other; the dump would overwrite the memory's manifest. "
            "Give the dump another folder";
        return false;
    }
    m_driver = OpenBus(m_options.bus, error);
    if (!m_driver) return false;
    m_emulated = std::dynamic_pointer_cast<CEmulatedBus>(m_driver);
    if (!m_options.emulateMemory.empty() && !LoadMemory(error)) return false;
    m_settings = OpenCliSettingsStore(m_emulated != nullptr, m_settingsFile);
    m_search = std::make_unique<CSamplerSearch>(*this, *m_settings, m_view);
    m_search->m_sleep = nullptr; // the pause only lets the page's bar show its end
    return true;
}

CScsiPort* CliSession::CreateScsiPort() {
    // Replaces the session's one port. The earlier port is destroyed here, so pointers to it must
    // not be kept across this call.
    m_port = std::make_unique<CScsiPort>(m_driver);
    m_port->Rescan(0);
    return m_port.get();
}

// For a /dev/ name the port must exist already, since the name is looked up among the devices it
// found. H:C:T:L needs no lookup.
bool CliSession::ParseDevice(uint8_t address[4], std::string& error) {
    const std::string& text = m_options.device;
    if (text.rfind("/dev/", 0) == 0) {
        for (const auto& record : m_port->Devices()) {
            if (record.info.node != text) continue;
            address[0] = record.info.adapter;
            // The record's path is the channel, the second number of H:C:T:L.
            address[1] = record.info.path;
            address[2] = record.info.target;
            address[3] = record.info.lun;
            return true;
        }
        error = "no SCSI device " + text + " was found (kestrova-cli scan lists the devices)";
        return false;
    }
    if (!ParseAddress(text, address)) {
        error = "--device \"" + text + "\" is neither /dev/sgN nor H:C:T:L (four numbers from 0 to 255)";
        return false;
    }
    return true;
}

bool CliSession::Identify(bool listing, SearchOutcome& outcome, std::string& error) {
    outcome = SearchOutcome{};
    if (!m_options.device.empty()) {
        CScsiPort* port = CreateScsiPort();
        uint8_t address[4] = {};
        if (!ParseDevice(address, error)) return false;
        if (port->m_adapterCount == 0) {
            error = NoAdapterText(*m_driver, m_options.bus);
            return false;
        }
        outcome.model = m_search->VerifyAddress(*port, address[0], address[1], address[2], address[3]);
        if (outcome.model == 0 && !m_search->InUseError().empty()) {
            error = m_search->InUseError();
            m_errorCode = "sampler-in-use";
            return false;
        }
        if (outcome.model == 0) {
            // Why the INQUIRY failed (no device there, no permission ...), else what the device is not.
            const std::string& why = port->LastErrorText();
            error = why.empty() ? "the device at " + m_options.device +
                                      " does not identify as a Yamaha A3000, A4000 or A5000 sampler; nothing "
                                      "was sent to it"
                                : "the device at " + m_options.device + " could not be questioned: " + why +
                                      " (kestrova-cli scan lists the devices)";
            return false;
        }
        outcome.verified = true;
        m_settings->Sync(m_settingsError);
        return true;
    }
    m_search->LoadRemembered();
    outcome = m_search->OnSearch(listing);
    m_settings->Sync(m_settingsError);
    if (outcome.model > 0) return true;
    if (!outcome.inUse.empty()) {
        error = outcome.inUse;
        m_errorCode = "sampler-in-use";
        return false;
    }
    CScsiPort* port = GetScsiPort();
    if (port == nullptr || port->m_adapterCount == 0) {
        error = NoAdapterText(*m_driver, m_options.bus);
    } else {
        error = "no Yamaha A3000, A4000 or A5000 sampler answered on " +
                std::to_string(port->m_adapterCount) + " adapter(s) with " +
                std::to_string(port->Devices().size()) +
                " device(s); check that the sampler is on, its SCSI id is free, and the cable is terminated "
                "(kestrova-cli scan lists what answers)";
    }
    return false;
}

CliResult CliSession::Failure(const std::string& message) const {
    if (m_errorCode == "usage") return CliUsage(message);
    const bool waitable = m_errorCode == "sampler-in-use" || m_errorCode == "memory-in-use";
    const std::string advice = waitable                         ? "wait-for-other"
                               : m_errorCode == "memory-folder" ? "check-file"
                                                                : "search-again";
    return CliFailure(CliOutcome::Refused, m_errorCode, message, advice);
}

// Reads the search's address, so it needs Open first and names the sampler once Identify has
// succeeded. The longest text, "255:255:255:255", fits easily.
std::string CliSession::AddressText() const {
    const uint8_t* a = m_search->m_address;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%d:%d:%d", a[0], a[1], a[2], a[3]);
    return text;
}

bool CliSession::LoadMemory(std::string& error) {
    if (!m_emulated) {
        error = "--emulate-memory needs --emulate: only the emulated sampler keeps its memory in a folder";
        m_errorCode = "usage";
        return false;
    }
    CEmulatedSampler* sampler = m_emulated->FirstSampler();
    if (sampler == nullptr) {
        error = "--emulate-memory needs a sampler on the emulated bus";
        return false;
    }
    m_memoryFolder = std::make_unique<CSampleMemoryFolder>(m_options.emulateMemory);
    std::string why;
    const bool opened = OpenMemoryFolder(
        *m_memoryFolder, *sampler, !m_options.noWait,
        [this](long pid) {
            std::cerr << "kestrova-cli: " << MemoryFolderInUseText(m_options.emulateMemory, pid)
                      << "; waiting\n";
            // Ctrl-C now stops the wait (and says so) instead of ending the program without a word.
            ArmCliCancel();
        },
        [this] { return m_stoppedWaiting = CliCancelToken().IsCancelled(); },
        [](const std::string& line) { std::cerr << "kestrova-cli: --emulate-memory: " << line << "\n"; },
        why);
    if (!opened) {
        // The lock not taken: another command holds the folder (with --no-wait, or waiting was stopped).
        m_errorCode = m_memoryFolder->Locked() ? "memory-folder" : "memory-in-use";
        m_memoryFolder.reset();
        error = "--emulate-memory " + m_options.emulateMemory + ": " + why;
        return false;
    }
    return true;
}

bool CliSession::WriteDump(std::string& error) {
    if (!m_emulated || m_options.emulateDump.empty()) return true;
    return m_emulated->WriteDump(m_options.emulateDump, error);
}

CliSession::Kept CliSession::KeepMemory(std::string& error) {
    if (!m_emulated || !m_memoryFolder || m_emulated->FirstSampler() == nullptr) return Kept::Kept;
    switch (m_memoryFolder->Save(m_emulated->FirstSampler()->StoredSamples(), error)) {
    case CSampleMemoryFolder::Saved::Kept:
        return Kept::Kept;
    case CSampleMemoryFolder::Saved::KeptUnflushed:
        error = "--emulate-memory " + m_options.emulateMemory + ": " + error;
        return Kept::KeptUnflushed;
    case CSampleMemoryFolder::Saved::Failed:
        break;
    }
    error = "the emulated sampler's memory could not be kept in " + m_options.emulateMemory + ": " + error +
            "; the folder holds what it held before this command";
    return Kept::Failed;
}

std::vector<std::string> CliSession::MemoryDamage() const {
    return m_memoryFolder ? m_memoryFolder->Damaged() : std::vector<std::string>{};
}
