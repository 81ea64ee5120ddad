/*
 * Makes a plain widget that carries an object name and remembers its application.
 */
#include "ui/CPreferencesPage.h"

#include "ui/CKestrovaApp.h"

CPreferencesPage::CPreferencesPage(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setObjectName("preferencesPage");
}

CPreferencesPage::~CPreferencesPage() = default;

void CPreferencesPage::ShowNotVerified() {}
