#pragma once

#include <QWidget>

class CKestrovaApp;
class CStaticLink;

// The third page: a short note and the donate picture that opens the donation page.
class CDonatePage : public QWidget {
    Q_OBJECT
  public:
    explicit CDonatePage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CDonatePage() override;

    void OnDonateClicked();

  private:
    CKestrovaApp* m_pApp;
    CStaticLink* m_linkText = nullptr;
    CStaticLink* m_linkImage = nullptr;
};
