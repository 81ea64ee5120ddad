#pragma once

#include <QMainWindow>

class CKestrovaApp;
class CPageTabCtrl;

// The one main window: menu, the tab view as its only content, no status bar and no tool bar.
// It can be resized (the sample list takes the room); it opens at the size of the last run, or at one
// that fits its screen, centred.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit CMainFrame(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CPageTabCtrl* GetTabCtrl() const { return m_pTabCtrl; }

    // The menu commands ("Bug Report" / "Send", "&?" / "Version Inf&o").
    void OnFeedback();
    void OnAbout();
    // "&?" / "&Keys": the keys of the list and of the window.
    void OnKeys();

    // "kit.sfz[*] - Kestrova ...": the instrument file and whether the list has unsaved changes.
    void UpdateTitle();

    // Sets the minimum size and the size and place to open at.
    void FitAndCentre();
    // What closing now would break (a batch, an operation on the sampler's memory, a search), as the
    // question asked first; empty when nothing runs.
    QString CloseQuestion() const;

    // Before the window closes: when the sample list holds unsaved work, asks whether to throw it
    // away, naming it. true: go on closing.
    bool ConfirmDiscardUnsavedWork();

  protected:
    // While an operation runs, closing asks first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void setupUi();
    void setupActions();

    CKestrovaApp* m_pApp;
    CPageTabCtrl* m_pTabCtrl = nullptr;
};
