#include "ui/app/CMainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/CPageTabCtrl.h"
#include "ui/app/MessageBoxes.h"
#include "ui/dialogs/CFeedbackDialog.h"
#include "ui/dialogs/CVersionDialog.h"
#include "ui/pages/transfer/CSampleTransferPage.h"
#include "ui/widgets/CFocusRing.h"

#include "ui/pages/memory/CSamplerMemoryPage.h"
#include "ui/pages/preferences/CPreferencesPage.h"
#include "ui/pages/transfer/CTransferNumbering.h"

namespace {
// Written by closeEvent and read by FitAndCentre; with another key the size and place kept so far
// are no longer found.
const QString kGeometryKey = QStringLiteral("Window/Geometry");
}

CMainFrame::CMainFrame(CKestrovaApp* app, QWidget* parent) : QMainWindow(parent), m_pApp(app) {
    setupUi();
    setupActions();
    FitAndCentre();
    // The keyboard's place shows clearly in light and dark palettes.
    new CFocusRing(this);
}

CMainFrame::~CMainFrame() {
    // QWidget's destructor deletes the pages after this body, and a page hidden on the way still signals:
    // nothing may reach the window by then.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void CMainFrame::setupUi() {
    setObjectName("mainFrame");
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    m_pTabCtrl = new CPageTabCtrl(m_pApp, this);
    setCentralWidget(m_pTabCtrl);
    setWindowIcon(QIcon(":/icons/kestrova.svg"));
}

void CMainFrame::setupActions() {
    // The whole window in one language: "&File" and "&Quit" where the design had German words.
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("menuFile");
    CSampleTransferPage* page = m_pTabCtrl->GetSampleTransferPage();
    QAction* open = file->addAction("&Open Instrument...", page, &CSampleTransferPage::OnOpenInstrument);
    open->setObjectName("actionOpenInstrument");
    open->setShortcut(QKeySequence::Open);
    QAction* save = file->addAction("&Save Instrument", page, &CSampleTransferPage::OnSaveInstrument);
    save->setObjectName("actionSaveInstrument");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* saveAs =
        file->addAction("Save Instrument &As...", page, &CSampleTransferPage::OnSaveInstrumentAs);
    saveAs->setObjectName("actionSaveInstrumentAs");
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    for (QAction* action : {open, save, saveAs})
        action->setShortcutContext(Qt::WindowShortcut);
    connect(page, &CSampleTransferPage::instrumentChanged, this, &CMainFrame::UpdateTitle);
    connect(page, &CSampleTransferPage::unsavedWorkChanged, this, &CMainFrame::UpdateTitle);
    file->addSeparator();
    QAction* exit = file->addAction("&Quit", this, &QWidget::close);
    exit->setObjectName("actionExit");
    // Ctrl+Q as on every desktop; it closes the window, so a running batch is asked about first.
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exit->setShortcutContext(Qt::WindowShortcut);

    // Undo and redo of the sample list; the page keeps the steps and names them.
    if (CSampleTransferPage* page = m_pTabCtrl->GetSampleTransferPage()) {
        QMenu* edit = menuBar()->addMenu("&Edit");
        edit->setObjectName("menuEdit");
        edit->addAction(page->UndoAction());
        edit->addAction(page->RedoAction());
    }

    QMenu* bug = menuBar()->addMenu("Bu&g Report");
    bug->setObjectName("menuBugReport");
    QAction* send = bug->addAction("&Send", this, &CMainFrame::OnFeedback);
    send->setObjectName("actionFeedback");

    QMenu* help = menuBar()->addMenu("&?");
    help->setObjectName("menuHelp");
    QAction* keys = help->addAction("&Keys", this, &CMainFrame::OnKeys);
    keys->setObjectName("actionKeys");
    QAction* about = help->addAction("Version Inf&o", this, &CMainFrame::OnAbout);
    about->setObjectName("actionAbout");
}

void CMainFrame::OnKeys() {
    m_pApp->MessageBox().Show(this, QMessageBox::Information,
                              "Keys of the Sample Transfer list:\n"
                              "F2\tplay or stop the chosen sample\n"
                              "F3, Delete\terase the chosen sample\n"
                              "F4\tdetect the pitch of the chosen sample\n"
                              "Enter, Escape\tkeep the typed name or key and edit the next row\n"
                              "Tab\tbetween the Name and Ro cells while editing\n"
                              "Up, Down\tthe cell above or below while editing\n\n"
                              "Everywhere:\n"
                              "Ctrl+O, Ctrl+S, Ctrl+Shift+S\topen, save, save the instrument as\n"
                              "Ctrl+Z, Ctrl+Shift+Z\tundo, redo a step of the list\n"
                              "Escape\tcancel a running transfer\n"
                              "Ctrl+Q\tquit\n"
                              "Alt + the underlined letter\tthe button, group or menu it marks",
                              QMessageBox::Ok, QMessageBox::Ok, "Keys");
}

void CMainFrame::UpdateTitle() {
    CSampleTransferPage* page = m_pTabCtrl->GetSampleTransferPage();
    const std::string& path = page->InstrumentPath();
    // The plain title until there is an instrument or a change to keep.
    if (path.empty() && !page->IsInstrumentModified()) {
        setWindowTitle(QString::fromUtf8(kWindowTitle));
        setWindowModified(false);
        return;
    }
    const QString name =
        path.empty() ? QStringLiteral("Untitled") : QFileInfo(QString::fromStdString(path)).fileName();
    // Qt replaces [*] with its modified mark, usually an asterisk, while the window counts as
    // modified, and with nothing otherwise. For "/kits/kit.sfz" with changes the title starts
    // "kit.sfz* - ".
    setWindowTitle(name + QStringLiteral("[*] - ") + QString::fromUtf8(kWindowTitle));
    setWindowModified(page->IsInstrumentModified());
}

// Both dialogs are modal to the window but opened without a nested event loop, so the search thread's
// queued progress keeps arriving and tests can look at the open dialog.
void CMainFrame::OnFeedback() {
    auto* dialog = new CFeedbackDialog(m_pApp, this);
    // open() returns at once and nothing here keeps the pointer, so the dialog has to delete
    // itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void CMainFrame::OnAbout() {
    auto* dialog = new CVersionDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The first operation found decides the text: a transfer, then the memory page, then a search.
// Numbering that is still being resolved counts as a transfer. An empty result tells closeEvent
// that nothing is running.
QString CMainFrame::CloseQuestion() const {
    if (m_pTabCtrl == nullptr) return {};
    CSampleTransferPage* transfer = m_pTabCtrl->GetSampleTransferPage();
    if (transfer && (transfer->IsTransferRunning() || transfer->Numbering()->IsResolving()))
        return "Samples are still being sent to the sampler. Quit anyway?\n\nThe sample being "
               "sent then arrives incomplete. To stop cleanly, choose No and press Cancel.";
    if (CSamplerMemoryPage* memory = m_pTabCtrl->GetSamplerMemoryPage()) {
        QString question = memory->CloseQuestion();
        if (!question.isEmpty()) return question;
    }
    CPreferencesPage* preferences = m_pTabCtrl->GetPreferencesPage();
    if (preferences && preferences->IsSearching())
        return "The search for the sampler is still running. Quit anyway?";
    return {};
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    const QString question = CloseQuestion();
    // Any answer but Yes keeps the window open, and No is the default, so pressing Enter on the
    // box does not quit.
    if (!question.isEmpty() &&
        m_pApp->MessageBox().Show(this, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::No) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Quitting during an operation was just answered; otherwise unsaved work is asked about.
    if (question.isEmpty() && !ConfirmDiscardUnsavedWork()) {
        event->ignore();
        return;
    }
    // Saved only once closing is settled; sync() writes the file now instead of leaving it to the
    // QSettings destructor.
    m_pApp->QtSettings().setValue(kGeometryKey, saveGeometry());
    m_pApp->QtSettings().sync();
    QMainWindow::closeEvent(event);
}

bool CMainFrame::ConfirmDiscardUnsavedWork() {
    CSampleTransferPage* page = m_pTabCtrl ? m_pTabCtrl->GetSampleTransferPage() : nullptr;
    return !page || page->ConfirmUnsavedWork("quitting");
}

void CMainFrame::FitAndCentre() {
    // Small enough for a 1366x768 screen with a panel; the list takes whatever more there is.
    setMinimumSize(minimumSizeHint().boundedTo(QSize(800, 600)).expandedTo(QSize(640, 480)));
    // Fails on the empty array of a first run, and on data Qt cannot read; the default size below
    // is then used.
    if (restoreGeometry(m_pApp->QtSettings().value(kGeometryKey).toByteArray())) {
        if (QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            // The screen may have changed since the last run. A window wholly outside it moves to
            // the corner, while one that is partly visible stays where it was.
            if (!area.intersects(frameGeometry())) move(area.topLeft());
            // For example, 1920x1000 on an available area of 1366x728 shrinks to 1366x728.
            if (width() > area.width() || height() > area.height()) resize(size().boundedTo(area.size()));
        }
        return;
    }
    QSize size = sizeHint().expandedTo(QSize(1100, 780));
    if (QScreen* screen = this->screen()) {
        // A size that fits the screen it starts on, with some room around it.
        const QRect area = screen->availableGeometry();
        // On an available area of 1366x728, a wanted size of 1100x780 is cut to nine tenths of the
        // area, 1229x655, and so becomes 1100x655. The minimum size may raise it again, and the
        // last limit keeps the request within the area.
        size = size.boundedTo(area.size() * 0.9).expandedTo(minimumSize()).boundedTo(area.size());
        resize(size);
        // rect() must already have the new size, so the resize comes first. For 1100x655 on
        // 1366x728 at the origin, the centres (682, 363) and (549, 327) put the window at (133,
        // 36).
        move(area.center() - rect().center());
    } else {
        resize(size);
    }
}
