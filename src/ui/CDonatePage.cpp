/*
 * Sets up a bare widget that keeps the application pointer and a name.
 */
#include "ui/CDonatePage.h"

#include "ui/CKestrovaApp.h"

CDonatePage::CDonatePage(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setObjectName("donatePage");
}

CDonatePage::~CDonatePage() = default;

void CDonatePage::OnDonateClicked() {}
