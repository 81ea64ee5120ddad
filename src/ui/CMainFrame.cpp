/*
 * Puts the tab control into a main window as its content and hangs the menus above it. The
 * constructor builds both before it calls FitAndCentre, because that call freezes the window at
 * the size hint which the content and the menu bar produce.
 */
#include "ui/CMainFrame.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>

#include "ui/CKestrovaApp.h"
#include "ui/CPageTabCtrl.h"

CMainFrame::CMainFrame(CKestrovaApp* app, QWidget* parent) : QMainWindow(parent), m_pApp(app) {
    setupUi();
    setupActions();
    FitAndCentre();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::setupUi() {
    setObjectName("mainFrame");
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    m_pTabCtrl = new CPageTabCtrl(m_pApp, this);
    setCentralWidget(m_pTabCtrl);
}

void CMainFrame::setupActions() {
    QMenu* file = menuBar()->addMenu("&Datei");
    file->setObjectName("menuDatei");
    QAction* exit = file->addAction("&Beenden", this, &QWidget::close);
    exit->setObjectName("actionExit");

    QMenu* bug = menuBar()->addMenu("Bug Report");
    bug->setObjectName("menuBugReport");
    QAction* send = bug->addAction("Send", this, &CMainFrame::OnFeedback);
    send->setObjectName("actionFeedback");

    QMenu* help = menuBar()->addMenu("&?");
    help->setObjectName("menuHelp");
    QAction* about = help->addAction("Version Inf&o", this, &CMainFrame::OnAbout);
    about->setObjectName("actionAbout");
}

void CMainFrame::OnFeedback() {}

void CMainFrame::OnAbout() {}

void CMainFrame::FitAndCentre() {
    adjustSize();
    setFixedSize(sizeHint());
    if (QScreen* screen = this->screen()) {
        // The available area leaves out task bars. With an area of 1920 by 1040 at the origin, the
        // centre is (959, 519); an 800 by 600 window has (399, 299), so it moves to (560, 220).
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}
