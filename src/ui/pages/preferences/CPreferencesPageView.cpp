#include "ui/pages/preferences/CPreferencesPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "detect/SamplerModels.h"
#include "ui/app/CKestrovaApp.h"
#include "ui/pages/preferences/DeviceGroup.h"
#include "ui/pages/preferences/PreferencesPictures.h"
#include "ui/widgets/CStaticLink.h"

// What the sampler search shows. The search runs on its own thread; every change of a widget is
// handed to the window's thread.

template <class F> void CPreferencesPage::OnGuiThread(F&& apply) {
    if (QThread::currentThread() == thread())
        apply();
    else
        m_worker.Report(std::forward<F>(apply));
}

void CPreferencesPage::ShowSampler(SamplerShown shown, const std::string& modelName) {
    const QString text = shown == SamplerShown::Detected      ? QString::fromStdString(modelName)
                         : shown == SamplerShown::NotVerified ? QStringLiteral("Not Verified")
                                                              : QStringLiteral("No Sampler");
    OnGuiThread([this, text] { m_pModelLabel->setText(text); });
}

void CPreferencesPage::ShowLastDetection(const std::string& detection) {
    const QString text =
        "Last Successful Detection: " + (detection.empty() ? "\nNone" : QString::fromStdString(detection));
    OnGuiThread([this, text] { m_pDetectionLabel->setText(text); });
}

void CPreferencesPage::ShowVerifyFirst() {
    OnGuiThread(
        [this] { m_pSearchButton->setText(QStringLiteral("Verify Yamaha A3000/A4000/A5000 Sampler")); });
}

void CPreferencesPage::SetDetectedIcon(bool detected) {
    OnGuiThread([this, detected] {
        SetPicture(m_pStateIcon, detected ? kGreenIcon : kRedIcon, QSize(kStateIconSize, kStateIconSize));
    });
}

void CPreferencesPage::ShowModel(int model) {
    const QString name = QString::fromLatin1(SamplerModelFor(model).shortName);
    OnGuiThread([this, name, large = model >= 2] {
        m_pXpHint->setText("Windows Xp: Make sure you see an \"ACTIVATED\" " + name);
        m_pVistaHint->setText("Windows Vista: Make sure you see a \"DEACTIVATED\" " + name);
        m_pModelGroup->setTitle(name);
        m_pDeviceHint->setText("Make sure the " + name + " is listed below and that you may open it.");
        if (ThisDeviceGroup().listsNodes) m_pDeviceHint->show();
        SetPicture(m_pBulkPicture, large ? kLargeModelPicture : kSmallModelPicture, kModelPictureSize);
        m_pFixCheck->setText("Fix " + name +
                             " SMDI Bug: Last 4 samples not transmitted if whole range is not looped.");
    });
}

void CPreferencesPage::SetProgressRange(int max) {
    // A range of 0..0 would turn the bar into a busy indicator.
    OnGuiThread([this, max] { m_pProgress->setRange(0, max > 0 ? max : 1); });
}

void CPreferencesPage::SetProgressPos(int pos) {
    OnGuiThread([this, pos] {
        // QProgressBar ignores a value outside its range, so without the clamp a position of 12 on
        // a 0..10 bar would leave the old one standing.
        m_pProgress->setValue(std::clamp(pos, m_pProgress->minimum(), m_pProgress->maximum()));
    });
}

void CPreferencesPage::StepProgress() {
    // The bar's default step of 10, held at the end rather than starting over.
    OnGuiThread([this] {
        // A freshly reset bar reports minimum - 1. Starting from -1, the first step would end at 9
        // instead of 10.
        const int from = std::max(m_pProgress->value(), m_pProgress->minimum());
        m_pProgress->setValue(std::min(from + 10, m_pProgress->maximum()));
    });
}

void CPreferencesPage::RedrawNow() {
    OnGuiThread([this] { update(); });
}

void CPreferencesPage::AllowPageSwitch(bool allow) {
    OnGuiThread([this, allow] {
        // During a search the wish is only remembered, so the tabs stay locked even if the search
        // allows switching before it has ended.
        if (m_bSearching)
            m_bSearchAllowsSwitch = allow;
        else
            m_pApp->SetAllowSwitch(allow);
    });
}
