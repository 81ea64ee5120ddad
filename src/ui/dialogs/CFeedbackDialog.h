#pragma once

#include <QDialog>

class CKestrovaApp;
class CStaticLink;
class QCheckBox;

// "Bug Report" / "Send": what to report, and the feedback address that starts a mail.
class CFeedbackDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CFeedbackDialog(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CFeedbackDialog() override;

    // The dialog stays open: the user may want to read on while the mail program starts.
    void OnAddressClicked();

  private:
    CKestrovaApp* m_pApp;
    CStaticLink* m_linkAddress = nullptr;
    QCheckBox* m_pIncludeProbe = nullptr; // only when a sampler test has run
};
