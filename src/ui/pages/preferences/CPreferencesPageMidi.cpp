// The Preferences page's MIDI side: the port and device number kept, and the sampler looked for on the
// port (identity request only): a supported model that answers becomes the sampler "on MIDI".
#include <QPushButton>
#include <QSpinBox>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/MessageBoxes.h"
#include "ui/pages/preferences/CMidiSettingsBox.h"
#include "ui/pages/preferences/CPreferencesPage.h"

void CPreferencesPage::ShowMidiPorts() {
    const std::unique_ptr<IMidiPorts> ports = m_pApp->CreateMidiPorts();
    const std::vector<MidiPortInfo> list = ports->List();
    m_pMidiBox->SetPorts(list, ports->DiscoveryError(), m_pApp->MidiChoice());
}

void CPreferencesPage::OnMidiChoice(const MidiPortChoice& choice) {
    const bool hadSampler = m_pApp->MidiSampler().has_value();
    std::string error;
    if (!m_pApp->SetMidiChoice(choice, error))
        m_pApp->MessageBox().Show(this, QMessageBox::Warning,
                                  "The MIDI port could not be remembered for the next start: " +
                                      QString::fromStdString(error) + ".");
    // Another port may reach another device: the sampler there is looked for again.
    if (hadSampler && !m_pApp->MidiSampler()) ForgetMidiSampler();
    emit midiChoiceChanged();
}

void CPreferencesPage::ForgetMidiSampler() {
    m_pApp->SetMidiSampler(std::nullopt);
    m_pMidiBox->ShowSamplerFound(QString());
    if (!m_bSearching) m_pApp->SetAllowSwitch(ScsiSamplerFound());
}

void CPreferencesPage::OnFindOnMidi() {
    if (m_bSearching) return;
    const MidiPortChoice choice = m_pApp->MidiChoice();
    if (choice.port.empty()) return;
    m_bSearching = true;
    m_pSearchButton->setEnabled(false);
    m_pProbeButton->setEnabled(false);
    m_pPacketPause->setEnabled(false);
    m_pMidiBox->setEnabled(false);
    // Until the reply is there nothing counts as the sampler on MIDI, and no other page may start work.
    m_pApp->SetMidiSampler(std::nullopt);
    m_pApp->SetAllowSwitch(false);
    m_pMidiBox->ShowSamplerFound("Asking MIDI port " + QString::fromStdString(choice.port) + " ...");
    struct Found {
        MidiSamplerFound end = MidiSamplerFound::NoPort;
        MidiIdentifyResult identity;
        std::string error;
    };
    auto found = std::make_shared<Found>();
    m_worker.Run(
        [this, choice, found] {
            const std::unique_ptr<IMidiPorts> ports = m_pApp->CreateMidiPorts();
            MidiSamplerLink link;
            found->end = OpenMidiSampler(*ports, choice.port, uint8_t(choice.device),
                                         MidiSamplerModel::Unknown, link, found->error);
            found->identity = link.identity;
        },
        [this, choice, found] { ShowMidiFound(choice, found->end, found->identity, found->error); });
}

void CPreferencesPage::ShowMidiFound(const MidiPortChoice& choice, MidiSamplerFound found,
                                     const MidiIdentifyResult& identity, const std::string& error) {
    m_bSearching = false;
    m_pSearchButton->setEnabled(true);
    m_pPacketPause->setEnabled(true);
    m_pMidiBox->setEnabled(true);
    m_pProbeButton->setEnabled(ScsiSamplerFound());
    const QString port = QString::fromStdString(choice.port);
    if (found == MidiSamplerFound::Identified) {
        m_pApp->SetMidiSampler(MidiSamplerChoice{choice.port, uint8_t(choice.device), identity.model});
        m_pMidiBox->ShowSamplerFound("On MIDI: " + QString::fromStdString(identity.message) + " on " + port +
                                     ". The transfer page sends to it by MIDI Sample Dump until SCSI is "
                                     "searched again or the port changes.");
        m_pApp->SetAllowSwitch(true);
    } else {
        m_pMidiBox->ShowSamplerFound("No sampler on MIDI: " + QString::fromStdString(error) + ".");
        m_pApp->SetAllowSwitch(ScsiSamplerFound());
    }
    emit midiChoiceChanged();
}
