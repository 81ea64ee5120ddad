#pragma once

#include <QTabWidget>

class CDonatePage;
class CKestrovaApp;
class CPreferencesPage;
class CSampleTransferPage;
class CSamplerMemoryPage;

// The tab view with the four pages. While m_bAllowSwitch is false the user cannot change the page:
// clicks, wheel and keys on the tab bar are dropped. Change the lock through SetAllowSwitch so the tabs
// also look locked.
class CPageTabCtrl : public QTabWidget {
    Q_OBJECT
  public:
    enum Page { PreferencesPage = 0, SampleTransferPage = 1, SamplerMemoryPage = 2, DonatePage = 3 };

    explicit CPageTabCtrl(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CPageTabCtrl() override;

    void SetAllowSwitch(bool allow);
    bool m_bAllowSwitch = false;

    CPreferencesPage* GetPreferencesPage() const { return m_pPreferencesPage; }
    CSampleTransferPage* GetSampleTransferPage() const { return m_pSampleTransferPage; }
    CSamplerMemoryPage* GetSamplerMemoryPage() const { return m_pSamplerMemoryPage; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void UpdateTabLook();
    static void FocusFirstControl(QWidget* page);

    CPreferencesPage* m_pPreferencesPage = nullptr;
    CSampleTransferPage* m_pSampleTransferPage = nullptr;
    CSamplerMemoryPage* m_pSamplerMemoryPage = nullptr;
    CDonatePage* m_pDonatePage = nullptr;
};
