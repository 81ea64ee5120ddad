#pragma once

#include <QMainWindow>

class CKestrovaApp;
class CPageTabCtrl;

// The one main window: menu, the tab view as its only content, no status bar and no tool bar.
// Its size is fixed to what the pages need, and it starts centred on the screen.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CPageTabCtrl* GetTabCtrl() const { return m_pTabCtrl; }

    // The menu commands ("Bug Report" / "Send", "&?" / "Version Inf&o").
    void OnFeedback();
    void OnAbout();

    // Fixes the size to the content and centres the window on its screen.
    void FitAndCentre();

protected:
    // While samples are being sent, closing asks first.
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    void setupActions();

    CKestrovaApp* m_pApp;
    CPageTabCtrl* m_pTabCtrl = nullptr;
};
