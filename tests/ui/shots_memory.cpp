// Screenshots of the Sampler Memory page: a kit read from the sampler, a receive under way, a read that
// failed (the last table kept, with its age), a sampler answering Wait; and the transfer page looking for
// the last sample.
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "SampleTransferTestApp.h"
#include "ScriptedFileChooser.h"
#include "Shots.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/transfer/CTransferNumbering.h"

namespace {

// Takes pictures of pages that read from the sampler, with its stored samples made up here and its
// answers delayed or refused. Each shot starts the app, stores the kit in the emulated sampler
// before the page asks for it, then calls the page's own handlers and polls its state with
// WaitFor. The picture is saved before the cancel, which would change what the page shows, and the
// work is given time to end before the app is destroyed.
void FillSampler(SampleTransferTestApp& t) {
    struct Held {
        uint32_t number;
        const char* name;
        uint32_t frames;
        uint8_t channels;
        uint32_t period;
        uint8_t loop;
        uint8_t key;
        int16_t cents;
    };
    // Number 4 is left out, so the numbers have a gap as on a sampler where a sample was deleted.
    const Held kit[] = {
        {1, "Kick 808", 22054, 1, 22675, 1, 36, 0},    {2, "Snare Tight", 17644, 1, 22675, 1, 38, 0},
        {3, "HiHat Closed", 8824, 1, 22675, 1, 42, 0}, {5, "Pad Strings C3", 88200, 2, 22675, 0, 60, 50},
        {6, "Bass Pluck", 40004, 1, 20833, 1, 28, 0},  {7, "Vox Ahh", 60004, 1, 45351, 1, 64, -25}};
    std::vector<EmulatedSample> samples;
    for (const Held& h : kit) {
        EmulatedSample s;
        s.number = h.number;
        s.name = h.name;
        s.bits = 16;
        s.channels = h.channels;
        s.period = h.period;
        s.length = h.frames;
        s.loopControl = h.loop;
        // The pad is the one entry with loop 0: its loop runs from 1000 to 88200, the others from
        // 0 to their last frame count.
        s.loopStart = h.loop == 0 ? 1000 : 0;
        s.loopEnd = h.frames;
        s.pitch = h.key;
        s.fraction = h.cents;
        // Silence, one word per frame and channel: the pad takes 88200 * 2 = 176400. The cast
        // makes the product a size_t before it can overflow 32 bits.
        s.words.assign(size_t(h.frames) * h.channels, 0);
        samples.push_back(std::move(s));
    }
    t.Bus()->FirstSampler()->SetStoredSamples(std::move(samples));
}

bool MemoryPage(const QString& file, bool receiving) {
    SampleTransferTestApp t(receiving ? "0:5=A3000+wait=1@next" : "0:5=A3000");
    if (!t.Start()) return false;
    FillSampler(t);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SamplerMemoryPage);
    CSamplerMemoryPage* page = t.Tabs()->GetSamplerMemoryPage();
    page->OnRefresh();
    // The table must be read completely before a row is selected or a receive is started.
    if (!WaitFor([&] { return !page->IsBusy(); })) return false;
    auto* table = page->findChild<QTableWidget*>("memoryTable");
    table->selectRow(3);
    if (receiving) {
        auto chooser = std::make_shared<CScriptedFileChooser>();
        // Static, so the folder outlives this call even if the receive is still ending when the
        // last WaitFor gives up.
        static kestrova::test::TempDir out;
        chooser->m_folderAnswers << QString::fromStdString(out.Path());
        page->SetFolderChooser(chooser);
        // Each packet waits a second on the emulated sampler, so the bar stands part-way.
        page->OnReceiveAll();
        // At a second per packet, about two waits are over and the third is running.
        QTest::qWait(2500);
    }
    const bool saved = SaveGrab(t.Window(), file);
    page->OnCancel();
    WaitFor([&] { return !page->IsBusy(); });
    // Tells whether the picture was saved; how the cancel went does not count.
    return saved;
}

// Changes a copy of the config and sets it back whole, so settings and faults already there are
// kept.
void AddFault(SampleTransferTestApp& t, FaultKind kind, FaultPoint point, uint32_t count) {
    CEmulatedSampler* sampler = t.Bus()->FirstSampler();
    SamplerConfig config = sampler->Config();
    SamplerFault fault;
    fault.kind = kind;
    fault.where.point = point;
    fault.count = count;
    config.faults.push_back(fault);
    sampler->SetConfig(config);
}

// stalled: the sampler answers Wait to a second Refresh; else it rejects the second Refresh.
bool MemoryPageSecondRead(const QString& file, bool stalled) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillSampler(t);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::SamplerMemoryPage);
    CSamplerMemoryPage* page = t.Tabs()->GetSamplerMemoryPage();
    page->OnRefresh();
    if (!WaitFor([&] { return !page->IsBusy(); })) return false;
    // Put in between the two reads: the first fills the table, the second meets the fault. Added
    // earlier, there would be no table to keep.
    AddFault(t, stalled ? FaultKind::Wait : FaultKind::Reject, FaultPoint::HeaderRequest, 1000);
    // A stalled read does not end in time, so it gets a fixed 2.5 s; a rejected one is waited for
    // until the page is idle.
    page->OnRefresh();
    if (stalled)
        QTest::qWait(2500);
    else
        WaitFor([&] { return !page->IsBusy(); });
    const bool saved = SaveGrab(t.Window(), file);
    page->OnCancel();
    WaitFor([&] { return !page->IsBusy(); });
    return saved;
}

bool TransferLookingForTheLast(const QString& file) {
    SampleTransferTestApp t;
    if (!t.Start()) return false;
    FillSampler(t);
    t.Page()->AddFiles({t.MakeWav("Lead.wav"), t.MakeWav("Bass.wav")});
    // The start number now depends on a lookup in the sampler, which the fault on the header
    // request stalls before a sample is sent.
    t.Page()->Numbering()->SetMode(CTransferNumbering::AfterLast);
    AddFault(t, FaultKind::Wait, FaultPoint::HeaderRequest, 1000);
    t.Page()->OnTransfer();
    QTest::qWait(2500);
    const bool saved = SaveGrab(t.Window(), file);
    t.Page()->OnCancelTransfer();
    // The work cancelled here is the lookup, so the wait is on the numbering, not on a running
    // transfer.
    WaitFor([&] { return !t.Page()->Numbering()->IsResolving(); });
    return saved;
}

const ShotRegistrar memoryShots[] = {
    ShotRegistrar({"sampler-memory-read-failed",
                   [](const QString& file) { return MemoryPageSecondRead(file, false); }}),
    ShotRegistrar(
        {"sampler-memory-wait", [](const QString& file) { return MemoryPageSecondRead(file, true); }}),
    ShotRegistrar(
        {"transfer-after-last-lookup", [](const QString& file) { return TransferLookingForTheLast(file); }}),
    ShotRegistrar({"sampler-memory", [](const QString& file) { return MemoryPage(file, false); }}),
    ShotRegistrar({"sampler-memory-receiving", [](const QString& file) { return MemoryPage(file, true); }}),
};

} // namespace
