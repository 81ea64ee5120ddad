#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InquiryBus.h"
#include "RecordingPreferencesView.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "base/CancelToken.h"
#include "detect/CSamplerSearch.h"
#include "emulator/CEmulatedBus.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"
#include "settings/CMemorySettingsStore.h"
#include "transfer/CBatchTransfer.h"
#include "transfer/ITransferObserver.h"
#include "transfer/TransferListUpdate.h"

// Everything the page and the Preferences page would show, in one ordered log.
struct EventLog {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    // Index of the first event equal to e, or -1.
    int Find(const std::string& e) const {
        // An absent event gives -1, which is lower than every real index, so an order check such
        // as Find(a) < Find(b) also needs a check that a was logged.
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return int(i);
        return -1;
    }
};

class LoggingPreferencesView : public RecordingPreferencesView {
  public:
    explicit LoggingPreferencesView(EventLog& log) : m_log(log) {}
    void ShowSampler(SamplerShown shown, const std::string& name) override {
        RecordingPreferencesView::ShowSampler(shown, name);
        if (shown == SamplerShown::NotVerified) m_log.Add("not verified");
    }

  private:
    EventLog& m_log;
};

class RecordingListView : public ISampleListView {
  public:
    ListCounts counts;
    bool transferEnabled = false;
    int rows = 0;
    void DeleteAllRows() override { rows = 0; }
    int InsertRow(int row, const std::string&) override {
        ++rows;
        return row;
    }
    bool SetCell(int, int, const std::string&) override { return true; }
    void HideHints() override {}
    void ShowCounts(const ListCounts& shown) override {
        counts = shown;
        transferEnabled = shown.transferEnabled;
    }
};

// The page of the batch, as the events come: what it would show, and the list kept as the page keeps it.
class RecordingObserver : public ITransferObserver {
  public:
    RecordingObserver(EventLog& log, CSampleList& list) : m_log(log), m_list(list) {}

    void OnStateChanged(TransferState state) override {
        switch (state) {
        case TransferState::Locked:
            controlsEnabled = false;
            pageSwitch = false;
            m_log.Add("controls:off");
            break;
        case TransferState::Sending:
            progressShown = true;
            everShown = true;
            m_log.Add("progress:shown");
            break;
        case TransferState::Idle:
            if (progressShown) m_log.Add("progress:hidden");
            progressShown = false;
            controlsEnabled = true;
            pageSwitch = true;
            m_log.Add("controls:on");
            break;
        }
    }
    void OnProgress(const TransferProgress& p) override {
        const std::pair<int, int> packet(p.packetNumber, p.progress.packetCount);
        if (p.packetKnown && (packetsShown.empty() || packetsShown.back() != packet))
            packetsShown.push_back(packet);
        // A new sample's bar: its range is set when its header was taken.
        if (p.newSample) packetRanges.push_back(p.progress.packetCount);
        packetPos = p.packetPos;
        totalMax = p.progress.itemCount;
        totalPos = p.samplesDone;
        last_progress = p;
        if (onProgress) onProgress(p);
    }
    void OnMessage(const TransferMessage& message) override {
        messages.push_back(message.text);
        advised.push_back(message);
        m_log.Add("message");
    }
    void OnNotVerified() override {
        ++notVerified;
        if (onNotVerified) onNotVerified();
    }
    void OnSampleSent(const SentSample&) override { TakeUpSentEntry(m_list); }
    void OnSamplerBusy(int waits) override { busy = waits; }
    void OnBatchEnded(const BatchResult& result) override {
        FinishBatchList(m_list);
        ended = true;
        last = result;
    }

    std::vector<std::string> messages;
    std::vector<TransferMessage> advised; // the messages with their codes
    // Packet number and count of the packet label, each change once.
    std::vector<std::pair<int, int>> packetsShown;
    std::vector<int> packetRanges;
    int packetPos = 0, totalMax = 0, totalPos = 0, notVerified = 0, busy = 0;
    bool progressShown = false, everShown = false, controlsEnabled = true, pageSwitch = true, ended = false;
    BatchResult last;
    TransferProgress last_progress;
    std::function<void(const TransferProgress&)> onProgress;
    std::function<void()> onNotVerified;

  private:
    EventLog& m_log;
    CSampleList& m_list;
};

// A port holder over an emulated bus whose Wait replies take no time.
class EmulatedPortHolder : public TestPortHolder {
  public:
    using TestPortHolder::TestPortHolder;
    // The port comes from the base class and only its wait function is replaced, so a requested
    // wait returns at once and the rest of the port behaves as before.
    CScsiPort* CreateScsiPort() override {
        CScsiPort* port = TestPortHolder::CreateScsiPort();
        port->m_waitSleep = [](uint32_t) {};
        return port;
    }
};

// One sample file to generate.
struct WavFile {
    std::vector<int16_t> words; // interleaved
    uint16_t channels = 1;
    uint32_t rate = 44100;
    bool smpl = false;
    uint32_t unityNote = 60;
    uint32_t pitchFraction = 0;
    // The loop fields are passed on in either case, but AddWav sets a loop count of 1 only when
    // smpl is true and 0 otherwise.
    uint32_t loopType = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;
    // An extra byte count appended to the data chunk (1: half a word).
    std::vector<uint8_t> extraBytes;
};

class TransferFixture : public ::testing::Test {
  public:
    // Members are built in this order and destroyed in reverse. The log therefore exists before
    // prefs and host take references to it, and batch and search are gone before the ports, store,
    // views and list they were given.
    kestrova::test::TempDir dir;
    std::shared_ptr<CEmulatedBus> bus;
    std::unique_ptr<EmulatedPortHolder> ports;
    CMemorySettingsStore store;
    EventLog log;
    LoggingPreferencesView prefs{log};
    RecordingListView listView;
    CSampleList list{&listView};
    RecordingObserver host{log, list};
    CancelToken cancel;
    std::unique_ptr<CSamplerSearch> search;
    std::unique_ptr<CBatchTransfer> batch;

    // Builds the bus, searches it as the Preferences page does, and makes the batch.
    void MakeBus(const std::string& description, bool searchNow = true) {
        std::string error;
        bus = CEmulatedBus::Create(description, error);
        // A failed ASSERT returns from MakeBus only, not from the test that called it. On a first
        // call ports, search and batch are then still null.
        ASSERT_TRUE(bus) << error;
        ports = std::make_unique<EmulatedPortHolder>(bus);
        search = std::make_unique<CSamplerSearch>(*ports, store, prefs);
        // The pauses of the search become empty calls, so it needs no real time.
        search->m_sleep = [](int) {};
        MakeBatch();
        // The lambda reads search when it is called, so after a second MakeBus it uses the new
        // object.
        host.onNotVerified = [this] { search->ShowNotVerified(); };
        if (searchNow) {
            // With searchNow the fixture is usable only if a model was identified; tests of an
            // unsearched bus pass false.
            ASSERT_GT(search->OnSearch(false).model, 0);
        }
    }

    std::string AddWav(const std::string& name, const WavFile& f) {
        kestrova::test::WavLayout layout;
        layout.channels = f.channels;
        layout.sampleRate = f.rate;
        layout.data = kestrova::test::Pcm16(f.words);
        // The extra bytes follow the 16-bit words directly: 3 words and 1 extra byte make a data
        // chunk of 7 bytes, which ends in half a word.
        layout.data.insert(layout.data.end(), f.extraBytes.begin(), f.extraBytes.end());
        layout.withSmpl = f.smpl;
        layout.unityNote = f.unityNote;
        layout.pitchFraction = f.pitchFraction;
        layout.loopCount = f.smpl ? 1 : 0;
        layout.loopType = f.loopType;
        layout.loopStart = f.loopStart;
        layout.loopEnd = f.loopEnd;
        std::string path = dir.File(name);
        kestrova::test::WriteFile(path, kestrova::test::BuildWav(layout));
        list.AddFiles({path});
        return path;
    }

    // n mono files of `frames` frames, named s1.wav, s2.wav ...
    std::vector<std::string> AddMono(int n, uint32_t frames = 300) {
        std::vector<std::string> paths;
        for (int i = 1; i <= n; ++i) {
            WavFile f;
            // Each file gets its own pitch, 220 Hz for s1, 440 Hz for s2 and 660 Hz for s3, so
            // their contents differ.
            f.words = kestrova::test::Sine(220.0 * i, 44100, frames);
            std::string name = "s";
            name.append(std::to_string(i)).append(".wav"); // "s" + text trips GCC 12's -Wrestrict at -O3
            paths.push_back(AddWav(name, f));
        }
        return paths;
    }

    // Replaces any earlier batch. The packet pause belongs to the batch object, so it has to be
    // set to 0 again for each new one.
    void MakeBatch() {
        batch = std::make_unique<CBatchTransfer>(list, *ports, *search);
        batch->m_packetPauseMs = 0;
    }

    // Transfer pressed: the whole batch, with a fresh Cancel.
    void Run() {
        // A cancel requested before Run is wiped here. To stop a batch, a test has to cancel while
        // it runs, for example from host.onProgress.
        cancel.Reset();
        batch->Run(host, cancel);
    }

    // One more mono file of 300 frames, named name.wav.
    std::string AddMonoNamed(const std::string& name) {
        WavFile f;
        f.words = kestrova::test::Sine(330.0, 44100, 300);
        return AddWav(name + ".wav", f);
    }

    // Names come in list order, so index i here and in ListNumbers means the same entry.
    std::vector<std::string> ListNames() const {
        std::vector<std::string> names;
        for (const auto& e : list.m_sampleList)
            names.push_back(e.m_strName);
        return names;
    }
    std::vector<int> ListNumbers() const {
        std::vector<int> numbers;
        for (const auto& e : list.m_sampleList)
            numbers.push_back(e.m_nNumber);
        return numbers;
    }
    // Adds up the writes of every disk on the bus, so 0 shows that no disk was written to.
    size_t DiskWrites() const {
        size_t n = 0;
        for (auto* disk : bus->Disks())
            n += disk->Writes().size();
        return n;
    }
};
