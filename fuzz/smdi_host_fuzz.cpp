// The host side of the sampler's memory against hostile replies: list, receive, delete and rename run
// against an emulated sampler whose answers the input changes. Each RECEIVE takes one control byte:
// pass the sampler's reply on, change one of its bytes, replace it by bytes of the input, or fail in
// the transport. Once the input runs out the sampler answers as it is, so every operation can end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzFolder.h"
#include "base/CancelToken.h"
#include "detect/CSamplerSearch.h"
#include "detect/IPreferencesView.h"
#include "detect/IScsiPortHolder.h"
#include "emulator/CEmulatedBus.h"
#include "memory/SampleReceive.h"
#include "memory/SamplerMemoryEdit.h"
#include "memory/SamplerMemoryList.h"
#include "scsi/CScsiPort.h"
#include "settings/CMemorySettingsStore.h"

namespace {

class HostileDriver : public IScsiDriver {
  public:
    explicit HostileDriver(std::shared_ptr<CEmulatedBus> bus) : m_bus(std::move(bus)) {}
    void Feed(const uint8_t* data, size_t size) {
        m_data = data;
        m_size = size;
        m_pos = 0;
    }
    bool OpenAdapter(uint8_t adapter) override { return m_bus->OpenAdapter(adapter); }
    bool ListDevices(uint8_t adapter, std::vector<ScsiDeviceInfo>& out) override {
        return m_bus->ListDevices(adapter, out);
    }
    ScsiCommandResult Execute(const ScsiDeviceInfo& device, const ScsiCommand& command) override {
        ScsiCommandResult result = m_bus->Execute(device, command);
        // Only RECEIVE (6) answers are changed: the search's INQUIRY is the sampler's own.
        if (m_data == nullptr || command.cdbLen == 0 || command.cdb[0] != 0x08 || m_pos >= m_size)
            return result;
        const uint8_t control = Next();
        switch (control >> 6) {
        case 0:
            break;
        case 1:
            if (command.data != nullptr && command.dataLen > 0)
                command.data[Next() % command.dataLen] ^= Next();
            break;
        case 2: {
            const size_t wanted = size_t(Next()) | size_t(control & 0x3F) << 8;
            const size_t length = std::min({wanted, m_size - m_pos, size_t(command.dataLen)});
            if (command.data != nullptr && length > 0) std::memcpy(command.data, m_data + m_pos, length);
            m_pos += length;
            result.residual = int32_t(command.dataLen - length);
            break;
        }
        default:
            result.transportOk = (control & 1) == 0;
            result.scsiStatus = (control & 2) ? 2 : result.scsiStatus;
            result.residual = int32_t(control & 0x3C) - 16;
        }
        return result;
    }

  private:
    uint8_t Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::shared_ptr<CEmulatedBus> m_bus;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
};

class Holder : public IScsiPortHolder {
  public:
    explicit Holder(std::shared_ptr<IScsiDriver> driver) : m_driver(std::move(driver)) {}
    CScsiPort* CreateScsiPort() override {
        m_port = std::make_unique<CScsiPort>(m_driver);
        m_port->m_waitSleep = [](uint32_t) {};
        m_port->m_maxWaits = 5;
        m_port->Rescan(0);
        return m_port.get();
    }
    CScsiPort* GetScsiPort() override { return m_port.get(); }

  private:
    std::shared_ptr<IScsiDriver> m_driver;
    std::unique_ptr<CScsiPort> m_port;
};

EmulatedSample Sample(uint32_t number, uint8_t channels, uint32_t frames) {
    EmulatedSample s;
    s.number = number;
    s.bits = 16;
    s.channels = channels;
    s.period = 22676;
    s.length = frames;
    s.loopStart = frames / 4;
    s.loopEnd = frames - 1;
    s.pitch = 60;
    s.name = "Sample " + std::to_string(number);
    s.words.resize(size_t(frames) * channels);
    for (size_t i = 0; i < s.words.size(); ++i)
        s.words[i] = int16_t(i * 977);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzFolder folder("smdi_host_fuzz");
    std::string error;
    auto bus = CEmulatedBus::Create("A3000+samples=8+packetlen=256", error);
    if (!bus) std::abort();
    bus->FirstSampler()->SetStoredSamples({Sample(1, 1, 300), Sample(2, 2, 40), Sample(5, 1, 1)});
    auto driver = std::make_shared<HostileDriver>(bus);
    Holder ports(driver);
    CMemorySettingsStore settings;
    CNullPreferencesView view;
    CSamplerSearch search(ports, settings, view);
    search.m_sleep = [](int) {};
    if (search.OnSearch(false).model == 0) std::abort();
    // A search makes a new port: each operation takes the current one.
    driver->Feed(data, size);
    CancelToken cancel;
    const uint8_t which = size > 0 ? data[0] : 0;
    const MemoryListResult list = ListSamplerMemory(*ports.GetScsiPort(), search, {}, cancel);
    (void)list;
    if (search.OnSearch(false).model == 0) return 0; // a failed command makes the search forget it
    ReceiveOptions options;
    options.folder = folder.dir;
    options.overwrite = true;
    options.packetLength = 64u << (which & 3);
    const ReceiveResult received =
        ReceiveSamples(*ports.GetScsiPort(), search, {1, 2, 3, 5}, options, {}, cancel);
    for (const ReceivedSample& sample : received.received)
        ::unlink(sample.path.c_str());
    if (search.OnSearch(false).model == 0) return 0;
    if (which & 4 && search.OnSearch(false).model > 0)
        RenameSample(*ports.GetScsiPort(), search, 2, "Renamed", cancel);
    if (which & 8 && search.OnSearch(false).model > 0)
        DeleteSamples(*ports.GetScsiPort(), search, {5, 7}, {}, cancel);
    return 0;
}
