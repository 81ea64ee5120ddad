/*
 * Applies what the search reports to the page's widgets. Each setter copies its arguments into a
 * lambda and passes it to OnGuiThread, which runs it at once on the page's own thread and hands it
 * to m_worker.Report from any other. Strings become QString copies before the setter returns, so a
 * lambda run later holds no reference to the caller's text. Members are read inside the lambdas,
 * and so when the change is applied, not when it was requested.
 */
#include "ui/pages/preferences/CPreferencesPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include "ui/app/CKestrovaApp.h"
#include "ui/pages/preferences/DeviceGroup.h"
#include "ui/pages/preferences/PreferencesPictures.h"
#include "ui/widgets/CStaticLink.h"

// What the sampler search shows. The search runs on its own thread; every change of a widget is
// handed to the window's thread.

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

// The body stands in this source file, so a call from another one would not find it to
// instantiate.
template <class F> void CPreferencesPage::OnGuiThread(F&& apply) {
    if (QThread::currentThread() == thread())
        apply();
    else
        m_worker.Report(std::forward<F>(apply));
}

void CPreferencesPage::SetModelLabel(const std::string& text) {
    OnGuiThread([this, t = Q(text)] { m_pModelLabel->setText(t); });
}

void CPreferencesPage::SetDetectionLabel(const std::string& text) {
    OnGuiThread([this, t = Q(text)] { m_pDetectionLabel->setText(t); });
}

void CPreferencesPage::SetSearchCaption(const std::string& text) {
    OnGuiThread([this, t = Q(text)] { m_pSearchButton->setText(t); });
}

void CPreferencesPage::SetDetectedIcon(bool detected) {
    OnGuiThread([this, detected] {
        SetPicture(m_pStateIcon, detected ? kGreenIcon : kRedIcon, QSize(kStateIconSize, kStateIconSize));
    });
}

void CPreferencesPage::SetModelHints(const std::string& xp, const std::string& vista,
                                     const std::string& group) {
    OnGuiThread([this, x = Q(xp), v = Q(vista), g = Q(group)] {
        m_pXpHint->setText(x);
        m_pVistaHint->setText(v);
        m_pModelGroup->setTitle(g);
        m_pDeviceHint->setText("Make sure the " + g + " is listed below and that you may open it.");
        // setText alone does not bring up a hidden label; only a platform that lists nodes shows
        // this hint.
        if (ThisDeviceGroup().listsNodes) m_pDeviceHint->show();
    });
}

void CPreferencesPage::SetModelPicture(bool largeModel) {
    OnGuiThread([this, largeModel] {
        SetPicture(m_pBulkPicture, largeModel ? kLargeModelPicture : kSmallModelPicture, kModelPictureSize);
    });
}

void CPreferencesPage::SetFixCaption(const std::string& text) {
    OnGuiThread([this, t = Q(text)] { m_pFixCheck->setText(t); });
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
