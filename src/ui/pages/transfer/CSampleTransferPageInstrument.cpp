// The Sample Transfer page's File menu commands: its instrument file actions do the work.
#include "ui/pages/transfer/CInstrumentFileActions.h"
#include "ui/pages/transfer/CSampleTransferPage.h"

void CSampleTransferPage::OnOpenInstrument() {
    m_pInstrument->OnOpenInstrument();
}
void CSampleTransferPage::OnSaveInstrument() {
    m_pInstrument->OnSaveInstrument();
}
void CSampleTransferPage::OnSaveInstrumentAs() {
    m_pInstrument->OnSaveInstrumentAs();
}
bool CSampleTransferPage::ConfirmUnsavedWork(const QString& before) {
    return m_pInstrument->ConfirmUnsavedWork(before);
}
void CSampleTransferPage::OpenInstrumentFile(const std::string& path, bool replace,
                                             const std::string& preset) {
    m_pInstrument->OpenInstrumentFile(path, replace, preset);
}
bool CSampleTransferPage::IsOpeningInstrument() const {
    return m_pInstrument->IsOpening();
}
const OperationProgress& CSampleTransferPage::InstrumentProgress() const {
    return m_pInstrument->Progress();
}
