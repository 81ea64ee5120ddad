#pragma once

#include <QWidget>

class CKestrovaApp;

// The "Sample Transfer" page: the sample list, file intake, the list tools and the batch transfer.
class CSampleTransferPage : public QWidget {
    Q_OBJECT
public:
    explicit CSampleTransferPage(CKestrovaApp* app, QWidget* parent = nullptr);
    ~CSampleTransferPage() override;

    CKestrovaApp* GetApp() const { return m_pApp; }

private:
    CKestrovaApp* m_pApp;
};
