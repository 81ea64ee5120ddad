#include "ui/app/CPageTabCtrl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTabBar>

#include "ui/app/CKestrovaApp.h"
#include "ui/pages/donate/CDonatePage.h"
#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/preferences/CPreferencesPage.h"
#include "ui/pages/transfer/CSampleTransferPage.h"

namespace {
const char* const kLockedTip = "Find the sampler on the Preferences page first.";
const char* const kBusyTip = "Not while the sampler is busy with samples.";
} // namespace

CPageTabCtrl::CPageTabCtrl(CKestrovaApp* app, QWidget* parent) : QTabWidget(parent) {
    setObjectName("pageTabCtrl");
    setFocusPolicy(Qt::NoFocus);
    m_pPreferencesPage = new CPreferencesPage(app, this);
    m_pSampleTransferPage = new CSampleTransferPage(app, this);
    m_pSamplerMemoryPage = new CSamplerMemoryPage(app, this);
    m_pDonatePage = new CDonatePage(app, this);
    addTab(m_pPreferencesPage, "Preferences");
    addTab(m_pSampleTransferPage, "Sample Transfer");
    addTab(m_pSamplerMemoryPage, "Sampler Memory");
    addTab(m_pDonatePage, "Donate");
    setCurrentIndex(PreferencesPage);
    m_pPreferencesPage->m_pTabCtrl = this;
    // A batch changes what the sampler holds; the memory page's table then reads it again.
    connect(m_pSampleTransferPage, &CSampleTransferPage::transferFinished, m_pSamplerMemoryPage,
            &CSamplerMemoryPage::OnSamplerChanged);
    // Whether key ranges can be set follows the sampler found and the MIDI port chosen.
    connect(m_pPreferencesPage, &CPreferencesPage::searchFinished, m_pSampleTransferPage,
            &CSampleTransferPage::UpdateRangeChoice);
    connect(m_pPreferencesPage, &CPreferencesPage::midiChoiceChanged, m_pSampleTransferPage,
            &CSampleTransferPage::UpdateRangeChoice);
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        UpdateTabLook();
        if (QWidget* page = widget(index)) FocusFirstControl(page);
    });
    UpdateTabLook();
}

CPageTabCtrl::~CPageTabCtrl() = default;

// The shown page takes the keyboard focus on its first control that takes Tab, as a dialog does.
void CPageTabCtrl::FocusFirstControl(QWidget* page) {
    // The focus chain is a ring through the whole window, so the walk ends on returning to the
    // page and skips widgets outside it. isVisibleTo also accepts controls of a page that is not
    // on screen yet.
    for (QWidget* w = page->nextInFocusChain(); w != nullptr && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(page) &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    page->setFocus(Qt::TabFocusReason);
}

void CPageTabCtrl::SetAllowSwitch(bool allow) {
    m_bAllowSwitch = allow;
    UpdateTabLook();
}

// The other tabs look disabled while locked, with a tip that says why.
void CPageTabCtrl::UpdateTabLook() {
    // The reason is taken from the page shown. Locked on Sample Transfer, that tab stays enabled
    // and the other three get the busy tip.
    const bool neverFound = currentIndex() == PreferencesPage;
    for (int i = 0; i < count(); ++i) {
        // The current tab stays enabled, because Qt moves to another tab when the current one is
        // disabled.
        const bool enabled = m_bAllowSwitch || i == currentIndex();
        setTabEnabled(i, enabled);
        setTabToolTip(i, enabled ? QString() : QString::fromUtf8(neverFound ? kLockedTip : kBusyTip));
    }
}

bool CPageTabCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tabBar() && !m_bAllowSwitch) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // True ends the handling here. Other events, such as painting and tool tips, pass on,
            // so the tip with the reason can still appear.
            return true;
        default:
            break;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void CPageTabCtrl::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+PgUp/PgDown would change the page past the lock.
    if (!m_bAllowSwitch) {
        event->ignore();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
