#pragma once

#include <QWidget>

class CKestrovaApp;
class CPageTabCtrl;

// The first page: finds the sampler (or verifies the remembered one) and shows what was found.
class CPreferencesPage : public QWidget {
    Q_OBJECT
public:
    explicit CPreferencesPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CPreferencesPage() override;

    // Red icon, "Not Verified", the Verify caption; called by the transfer when the sampler stops answering.
    void ShowNotVerified();

    CPageTabCtrl* m_pTabCtrl = nullptr;

private:
    CKestrovaApp* m_pApp;
};
