// The page's key-range step: after the batch, on its worker, each sample's key range, root key and fine
// tune by MIDI, read back; "Set key ranges" enabled as the core decides.
#include <optional>

#include "conversation/CSamplerConversation.h"
#include "detect/CSamplerSearch.h"
#include "detect/SamplerModels.h"
#include "midi/IMidiPorts.h"
#include "scsi/CScsiPort.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/pages/transfer/CSendGroup.h"
#include "ui/pages/transfer/RangeStepText.h"

std::string CSampleTransferPage::SamplerShortName() const {
    CSamplerSearch* search = m_pApp ? m_pApp->GetSamplerSearch() : nullptr;
    if (!search || search->IdentifiedModel() == 0) return {};
    return SamplerModelFor(search->IdentifiedModel()).shortName;
}

void CSampleTransferPage::UpdateRangeChoice() {
    if (!m_pApp) return;
    if (m_pApp->MidiSampler()) {
        // By SDS the sampler names each sample itself ("MIDI nnnnn"): no name of the list selects it.
        m_grpSend->EnableSetRanges(m_model.Controls().tools, false);
        m_grpSend->ShowRangesNote("Key ranges are set after a transfer over SCSI; the sampler on MIDI gets "
                                  "its samples by MIDI Sample Dump, which names them itself.");
        return;
    }
    const std::string model = SamplerShortName();
    const RangeAvailability availability =
        RangesAvailable(model, !m_pApp->MidiChoice().port.empty(), m_pApp->SmdiMidi());
    m_grpSend->EnableSetRanges(m_model.Controls().tools, availability == RangeAvailability::Available);
    if (availability != RangeAvailability::Available)
        m_grpSend->ShowRangesNote(RangeAvailabilityText(availability, model));
    else if (m_rangeStep)
        m_grpSend->ShowRangesNote(RangeStepSummary(*m_rangeStep, model));
    else
        m_grpSend->ShowRangesNote(QString());
}

std::shared_ptr<RangeStepRequest> CSampleTransferPage::RangeRequest() const {
    if (!m_pApp || m_pApp->MidiSampler() || !m_grpSend->SetRangesChecked()) return nullptr;
    const std::string model = SamplerShortName();
    const MidiPortChoice& choice = m_pApp->MidiChoice();
    if (RangesAvailable(model, !choice.port.empty(), m_pApp->SmdiMidi()) != RangeAvailability::Available)
        return nullptr;
    auto request = std::make_shared<RangeStepRequest>();
    request->scsiModel = model;
    request->port = choice.port;
    request->device = uint8_t(choice.device);
    request->smdi = m_pApp->SmdiMidi();
    request->listed = m_model.Entries();
    return request;
}

void CSampleTransferPage::RunRangeStep(const RangeStepRequest& request, const BatchResult& batch) {
    // Cancel ends the whole batch, the key ranges too; a batch that sent nothing leaves nothing to set.
    if (batch.outcome == BatchOutcome::Cancelled || batch.sent.empty()) return;
    m_worker.Report([this] { m_grpSend->ShowSettingRanges(); });
    RangeStepRequest step = request;
    step.sent = batch.sent;
    const std::unique_ptr<IMidiPorts> ports = m_pApp->CreateMidiPorts();
    step.ports = ports.get();
    CScsiPort* port = m_pApp->GetScsiPort();
    CSamplerSearch* search = m_pApp->GetSamplerSearch();
    std::optional<RangeStepResult> result;
    if (port && search) {
        // One conversation for the memory list and the MIDI messages over SCSI: its lock lasts through both.
        CSamplerConversation conversation(*port, *search, m_worker.Cancel());
        result = SetRangesAfterTransfer(conversation, step, m_worker.Cancel());
    }
    if (!result) return;
    m_worker.Report([this, done = *result] {
        m_rangeStep = done;
        m_bRangeReportPending = true;
        m_pApp->SetSmdiMidi(done.smdi);
    });
}

QString CSampleTransferPage::TakeRangeReport(bool& failed) {
    failed = false;
    if (!m_bRangeReportPending || !m_rangeStep) return {};
    m_bRangeReportPending = false;
    failed = m_rangeStep->end != RangeStepEnd::Completed;
    UpdateRangeChoice();
    return RangeStepReport(*m_rangeStep, SamplerShortName());
}
