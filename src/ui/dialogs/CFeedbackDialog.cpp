#include "ui/dialogs/CFeedbackDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/app/CKestrovaApp.h"
#include "ui/app/DesktopOpener.h"
#include "ui/app/LinkSettings.h"
#include "ui/app/MessageBoxes.h"
#include "ui/widgets/CStaticLink.h"

namespace {

// The parent owns the label, so callers with nothing more to set can ignore the returned pointer.
QLabel* AddText(QVBoxLayout* layout, QWidget* parent, const char* text, const char* name,
                Qt::Alignment align = Qt::AlignLeft) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    // Plain text keeps the line breaks and leading blanks that the numbered lists are laid out
    // with.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align);
    layout->addWidget(label);
    return label;
}

} // namespace

CFeedbackDialog::CFeedbackDialog(CKestrovaApp* app, QWidget* parent) : QDialog(parent), m_pApp(app) {
    setObjectName("feedbackDialog");
    setWindowTitle("Bug Report");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);

    AddText(layout, this,
            "If Kestrova has problems to detect your sampler please send me the following information:",
            "detectHeading");
    AddText(layout, this,
            " 1 - OS (for example Windows Xp SP2)\n 2 - Sampler (for example Yamaha A3000 V2)\n 3 - SCSI "
            "Controller "
            "(for example Adaptec Slim SCSI 1460B)\n 4 - Is other SCSI Software working on your system? (for "
            "example Sound Forge)",
            "detectList");
    layout->addSpacing(6);
    AddText(layout, this, "If you have trouble reading wave files:", "waveHeading");
    AddText(layout, this,
            " 1 - Make sure that sample rate is between 2000 and 48000 kHz\n 2 - Make sure that the "
            "bit-depth is  16 "
            "bit \n 3 - Make sure that sample is mono or stereo (multi channel is not supported)",
            "waveList");
    layout->addSpacing(6);
    AddText(
        layout, this,
        "If you can\u00B4t  transmit the sample anyway please send me the source (for example sound forge or "
        "cdxtract). If the sample is not too big you can attach it to the support mail.",
        "sourceText");
    layout->addSpacing(10);
    AddText(layout, this, "Please send your feedback to:", "sendTo", Qt::AlignHCenter);

    m_linkAddress = new CStaticLink(app->FeedbackAddress(), this);
    m_linkAddress->setObjectName("feedbackAddress");
    m_linkAddress->setTextFormat(Qt::PlainText);
    m_linkAddress->setAlignment(Qt::AlignHCenter);
    m_linkAddress->SetUnderline(true);
    m_linkAddress->SetHandCursor(true);
    m_linkAddress->setToolTip("Write a mail with your mail program");
    layout->addWidget(m_linkAddress, 0, Qt::AlignHCenter);

    // The report of the last "Test the sampler" says what this sampler answers: offered for the mail.
    if (!app->LastProbeReport().isEmpty()) {
        m_pIncludeProbe = new QCheckBox("&Include the report of the last sampler test in the mail", this);
        m_pIncludeProbe->setObjectName("includeProbeReport");
        m_pIncludeProbe->setChecked(true);
        layout->addWidget(m_pIncludeProbe, 0, Qt::AlignHCenter);
    }

    QLabel* post = AddText(
        layout, this, "Please post your bug reports, feature requests an other inquiries to:", "postHint",
        Qt::AlignHCenter);
    post->hide();
    layout->addSpacing(4);
    AddText(layout, this, "Thank you !", "thanks", Qt::AlignHCenter);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("okButton");
    layout->addSpacing(6);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_linkAddress, &CStaticLink::clicked, this, &CFeedbackDialog::OnAddressClicked);
    setFixedWidth(520);
}

CFeedbackDialog::~CFeedbackDialog() = default;

void CFeedbackDialog::OnAddressClicked() {
    // The address as shown, so the mail goes where the dialog says.
    QString link = FeedbackMailLink(m_linkAddress->text());
    if (m_pIncludeProbe && m_pIncludeProbe->isChecked())
        link += "&body=" + QString::fromLatin1(QUrl::toPercentEncoding(m_pApp->LastProbeReport()));
    if (m_pApp->DesktopOpener().Open(QUrl(link, QUrl::TolerantMode))) return;
    m_pApp->MessageBox().Show(
        this, QMessageBox::Information,
        "No mail program could be started. Please write to " + m_linkAddress->text() +
            " with the subject \"Kestrova Feedback Version : " + QString::fromUtf8(kVersionText) + "\".");
}
