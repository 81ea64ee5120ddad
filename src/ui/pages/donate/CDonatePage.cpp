/*
 * Builds the donation page, a text note above a clickable picture, and opens the donation address
 * in a browser. A click on the picture is connected to OnDonateClicked(), which asks the
 * application object for both the opener and the address.
 */
#include "ui/pages/donate/CDonatePage.h"

#include <QIcon>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/DesktopOpener.h"
#include "ui/app/MessageBoxes.h"
#include "ui/widgets/CStaticLink.h"

namespace {
const char* const kDonateNote =
    "Kestrova is made in free evenings, for musicians who keep their Yamaha samplers alive. "
    "If it saves you time or brings an old A3000, A4000 or A5000 back to work, please consider a small "
    "donation through the online payment page behind the picture below. Every contribution helps to keep "
    "the work on Kestrova going.\n\nThank you very much!";
} // namespace

CDonatePage::CDonatePage(CKestrovaApp* app, QWidget* parent) : QWidget(parent), m_pApp(app) {
    setObjectName("donatePage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(15, 12, 15, 12);

    m_linkText = new CStaticLink(QString::fromUtf8(kDonateNote), this);
    m_linkText->setObjectName("donateText");
    m_linkText->setWordWrap(true);
    // Plain text keeps the blank line before the thanks and reads nothing in the note as markup.
    m_linkText->setTextFormat(Qt::PlainText);
    m_linkText->SetPointSize(10);
    layout->addWidget(m_linkText);
    layout->addSpacing(24);

    m_linkImage = new CStaticLink(this);
    m_linkImage->setObjectName("donateImage");
    // The picture's own size, not stretched.
    m_linkImage->setPixmap(QIcon(":/images/donate.svg").pixmap(QSize(124, 103)));
    // The label is held to the size asked of the icon, so the area that takes the click does not
    // grow with the window.
    m_linkImage->setFixedSize(124, 103);
    m_linkImage->SetHandCursor(true);
    m_linkImage->setToolTip("Open the donation page in the web browser");
    layout->addWidget(m_linkImage, 0, Qt::AlignHCenter);
    // Takes the spare height, so the note and the picture stay at the top.
    layout->addStretch(1);

    connect(m_linkImage, &CStaticLink::clicked, this, &CDonatePage::OnDonateClicked);
}

CDonatePage::~CDonatePage() = default;

void CDonatePage::OnDonateClicked() {
    // When Open() returns false, the address is shown instead, to be opened by hand.
    if (m_pApp->DesktopOpener().Open(QUrl(m_pApp->DonationUrl()))) return;
    m_pApp->MessageBox().Show(this, QMessageBox::Information,
                              "No web browser could be started. Open this address in your browser:\n" +
                                  m_pApp->DonationUrl());
}
