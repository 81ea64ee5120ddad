#include "ui/CSampleTransferPage.h"

CSampleTransferPage::CSampleTransferPage(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setObjectName(QStringLiteral("sampleTransferPage"));
}

CSampleTransferPage::~CSampleTransferPage() = default;
