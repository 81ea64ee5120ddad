// The version and feedback dialogs, the Donate page, the link label and the message-box wrapper.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "UiTestApp.h"
#include "ui/app/LinkSettings.h"
#include "ui/dialogs/CFeedbackDialog.h"
#include "ui/dialogs/CVersionDialog.h"
#include "ui/pages/donate/CDonatePage.h"
#include "ui/widgets/CStaticLink.h"

// Runs its private slots as Qt Test cases, where a slot ending in _data fills the table from which
// the slot with the same base name runs once per row. The cases that need the whole program build
// a UiTestApp, prepare its settings or recorders, call Start() and then drive widgets found by
// object name. Opened links end up in m_opener and message boxes in m_boxes, so the cases compare
// what was recorded there instead of starting a browser. The class has no fields, and each case
// builds its own objects.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void versionDialogShowsTheVersion();
    void feedbackDialogTexts_data();
    void feedbackDialogTexts();
    void feedbackAddressStartsAMail();
    void addressesComeFromSettings_data();
    void addressesComeFromSettings();
    void donatePageOpensTheDonationPage();
    void linkWithoutAProgramToOpenItIsNamed_data();
    void linkWithoutAProgramToOpenItIsNamed();
    void linkLabelLook();
    void messageBoxCarriesTheApplicationTitle();
};

// The dialog is built alone and never shown, so its title, text and icon must all be in place once
// the constructor returns.
void DialogsTest::versionDialogShowsTheVersion() {
    CVersionDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString("Version"));
    QCOMPARE(dialog.findChild<QLabel*>("versionLabel")->text(), QString("Kestrova Version: 1, 1, 3, 0 Beta"));
    // A QLabel left on automatic format would draw text that looks like HTML as markup. Plain text
    // shows the version string character by character.
    QCOMPARE(dialog.findChild<QLabel*>("versionLabel")->textFormat(), Qt::PlainText);
    QVERIFY(!dialog.findChild<QLabel*>("programIcon")->pixmap().isNull());
}

// One row per label, found by object name. The visible column is needed because one label exists
// with its text but must not be seen, which a check of the text alone would miss.
void DialogsTest::feedbackDialogTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("visible");
    QTest::newRow("heading")
        << "detectHeading"
        << "If Kestrova has problems to detect your sampler please send me the following "
           "information:"
        << true;
    QTest::newRow("detect list")
        << "detectList"
        << " 1 - OS (for example Windows Xp SP2)\n 2 - Sampler (for example Yamaha A3000 "
           "V2)\n 3 - SCSI Controller (for example Adaptec Slim SCSI 1460B)\n 4 - Is "
           "other SCSI Software working on your system? (for example Sound Forge)"
        << true;
    QTest::newRow("wave heading") << "waveHeading"
                                  << "If you have trouble reading wave files:" << true;
    QTest::newRow("wave list")
        << "waveList"
        << " 1 - Make sure that sample rate is between 2000 and 48000 kHz\n 2 - Make sure "
           "that the bit-depth is  16 bit \n 3 - Make sure that sample is mono or stereo "
           "(multi channel is not supported)"
        << true;
    // The text holds an acute accent, so its encoding is named here. QCOMPARE is exact, so the two
    // spaces before "transmit" are part of the expected text.
    QTest::newRow("source") << "sourceText"
                            << QString::fromUtf8(
                                   "If you can\u00B4t  transmit the sample anyway please send me the "
                                   "source (for example sound forge or cdxtract). If the sample is "
                                   "not too big you can attach it to the support mail.")
                            << true;
    QTest::newRow("send to") << "sendTo"
                             << "Please send your feedback to:" << true;
    QTest::newRow("address") << "feedbackAddress"
                             << "feedback@kestrova.org" << true;
    QTest::newRow("post, hidden") << "postHint"
                                  << "Please post your bug reports, feature requests an other inquiries to:"
                                  << false;
    QTest::newRow("thanks") << "thanks"
                            << "Thank you !" << true;
}

void DialogsTest::feedbackDialogTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, visible);
    UiTestApp t;
    QVERIFY(t.Start());
    CFeedbackDialog dialog(t.App(), t.Window());
    dialog.show();
    // isVisible() is true only when the widget and its parents are shown, so without showing the
    // dialog first every row that expects true would fail.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* label = dialog.findChild<QLabel*>(name);
    // A failed QVERIFY leaves the slot, so a misspelt object name ends the row here and the null
    // pointer is not used below.
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->isVisible(), visible);
}

void DialogsTest::feedbackAddressStartsAMail() {
    UiTestApp t;
    QVERIFY(t.Start());
    CFeedbackDialog dialog(t.App(), t.Window());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* address = dialog.findChild<CStaticLink*>("feedbackAddress");
    QVERIFY(address->font().underline());
    QCOMPARE(address->foregroundRole(), QPalette::Link);
    QCOMPARE(address->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(address, Qt::LeftButton);
    // Spelt out in full instead of being built from the program's own version string, so a change
    // of version has to be made here too.
    const QString link = "mailto:feedback@kestrova.org?subject=Kestrova Feedback Version : 1, 1, 3, 0 Beta";
    // The link is first computed from the text the label shows, then compared with what the click
    // opened. Both must give the same string, which ties the visible address to the mail's
    // recipient.
    QCOMPARE(FeedbackMailLink(address->text()), link);
    QCOMPARE(t.m_opener->m_opened.size(), 1);
    QCOMPARE(t.m_opener->m_opened[0].scheme(), QString("mailto"));
    // QUrl::toString() decodes percent-encoded spaces by default, so the subject compares with
    // plain spaces whichever way the URL stores them.
    QCOMPARE(t.m_opener->m_opened[0].toString(), link);
    QVERIFY(dialog.isVisible());
}

// The first two columns are written to the settings, the last two are what the program must then
// use. Only the first row comes through unchanged; in the others both values are refused and the
// defaults take their place.
void DialogsTest::addressesComeFromSettings_data() {
    QTest::addColumn<QString>("donation");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<QString>("shownDonation");
    QTest::addColumn<QString>("shownFeedback");
    QTest::newRow("own values") << "https://example.org/give"
                                << "me@example.org"
                                << "https://example.org/give"
                                << "me@example.org";
    QTest::newRow("not a web page") << "file:///etc/passwd"
                                    << "a b@c.d" << kDefaultDonationUrl << kDefaultFeedbackAddress;
    // In a mail link a question mark starts the header fields, so this address would bring its own
    // cc field along. The row expects the whole value to be replaced, not cut at the question
    // mark.
    QTest::newRow("mail with extra fields")
        << "javascript:alert(1)"
        << "x@y.org?cc=z@w.org" << kDefaultDonationUrl << kDefaultFeedbackAddress;
    // Both values have the same form as the accepted row, so their length of more than 4000
    // characters is what must get them refused.
    QTest::newRow("far too long") << "https://example.org/" + QString(4000, 'a')
                                  << QString(4000, 'a') + "@b.org" << kDefaultDonationUrl
                                  << kDefaultFeedbackAddress;
}

void DialogsTest::addressesComeFromSettings() {
    QFETCH(QString, donation);
    QFETCH(QString, feedback);
    QFETCH(QString, shownDonation);
    QFETCH(QString, shownFeedback);
    UiTestApp t;
    {
        // The keys are written, and ini has gone out of scope, before Start(), so the program
        // finds them when it comes up.
        auto ini = t.Ini();
        ini->setValue("Links/DonationUrl", donation);
        ini->setValue("Links/FeedbackAddress", feedback);
    }
    QVERIFY(t.Start());
    QCOMPARE(t.App()->DonationUrl(), shownDonation);
    CFeedbackDialog dialog(t.App(), t.Window());
    QCOMPARE(dialog.findChild<QLabel*>("feedbackAddress")->text(), shownFeedback);
    // After Start() the tab view is locked to the Preferences page. Unlocking it by hand takes the
    // place of a successful sampler search, which this case doesn't need.
    t.App()->SetAllowSwitch(true);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::DonatePage);
    QTest::mouseClick(t.Find<QLabel>("donateImage"), Qt::LeftButton);
    // Comparing the whole list also catches a second opening. For the refused rows it shows that
    // the default is what gets opened, not only what DonationUrl() reports.
    QCOMPARE(t.m_opener->m_opened, QList<QUrl>{QUrl(shownDonation)});
}

// Image and text are both CStaticLink, but only the image is meant to look clickable: the text
// keeps a plain font and the arrow cursor, so the class alone doesn't turn a label into a link.
void DialogsTest::donatePageOpensTheDonationPage() {
    UiTestApp t;
    QVERIFY(t.Start());
    t.App()->SetAllowSwitch(true);
    t.Tabs()->setCurrentIndex(CPageTabCtrl::DonatePage);
    auto* text = t.Find<CStaticLink>("donateText");
    QCOMPARE(text->font().pointSize(), 10);
    QVERIFY(!text->font().bold());
    QVERIFY(!text->font().underline());
    QVERIFY(text->text().contains("donation"));
    auto* image = t.Find<CStaticLink>("donateImage");
    QCOMPARE(image->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(image->pixmap().size(), QSize(124, 103));
    QCOMPARE(text->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(image, Qt::LeftButton);
    QCOMPARE(t.m_opener->m_opened, QList<QUrl>{QUrl(kDefaultDonationUrl)});
    // Enter on the page opens nothing and closes nothing.
    QTest::keyClick(t.Find<CDonatePage>("donatePage"), Qt::Key_Return);
    // The click on the image left one entry, so a count still at 1 means that Enter added none.
    QCOMPARE(t.m_opener->m_opened.size(), 1);
}

// The expected messages carry the address, and for mail the subject as well, so that a user
// without a suitable program can still copy them by hand.
void DialogsTest::linkWithoutAProgramToOpenItIsNamed_data() {
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("text");
    QTest::newRow("donation page") << false
                                   << "No web browser could be started. Open this address in your browser:\n"
                                      "https://kestrova.org/donate";
    QTest::newRow("feedback mail")
        << true
        << "No mail program could be started. Please write to feedback@kestrova.org "
           "with the subject \"Kestrova Feedback Version : 1, 1, 3, 0 Beta\".";
}

void DialogsTest::linkWithoutAProgramToOpenItIsNamed() {
    QFETCH(bool, mail);
    QFETCH(QString, text);
    UiTestApp t;
    // Set before Start(). The opener still records each request but reports failure, which is what
    // has to bring up the message box.
    t.m_opener->m_bResult = false; // a desktop without a browser or mail program
    QVERIFY(t.Start());
    CFeedbackDialog dialog(t.App(), t.Window());
    if (mail) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QLabel*>("feedbackAddress"), Qt::LeftButton);
    } else {
        t.App()->SetAllowSwitch(true);
        t.Tabs()->setCurrentIndex(CPageTabCtrl::DonatePage);
        QTest::mouseClick(t.Find<QLabel>("donateImage"), Qt::LeftButton);
    }
    // One entry shows that the link was tried once, and one box that the failure was reported
    // once. A retry or a second message would raise one of the counts.
    QCOMPARE(t.m_opener->m_opened.size(), 1);
    QCOMPARE(t.m_boxes->m_shown.size(), 1);
    QCOMPARE(t.m_boxes->m_shown[0].text, text);
}

void DialogsTest::linkLabelLook() {
    QWidget parent;
    CStaticLink plain("plain", &parent);
    QVERIFY(!plain.font().bold());
    QCOMPARE(plain.cursor().shape(), Qt::ArrowCursor);
    // Taken before the second label is styled, to show later that the setters called on one label
    // leave the other's colour alone.
    const QColor normal = plain.palette().color(QPalette::WindowText);

    CStaticLink link("link", &parent);
    link.SetUnderline(true);
    link.SetBold(true);
    link.SetPointSize(14);
    link.SetHandCursor(true);
    QVERIFY(link.font().underline());
    QVERIFY(link.font().bold());
    QCOMPARE(link.font().pointSize(), 14);
    // The link is drawn in the palette's link colour, so a dark theme's own (readable) colour is used.
    QCOMPARE(link.foregroundRole(), QPalette::Link);
    QCOMPARE(plain.foregroundRole(), QPalette::WindowText);
    QCOMPARE(plain.palette().color(QPalette::WindowText), normal);
    QPalette dark = parent.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::Link, QColor(120, 170, 255));
    // A child widget takes over its parent's palette except for the roles it has set itself. The
    // new link colour reaches the label only if the label has not stored a colour of its own for
    // that role.
    parent.setPalette(dark);
    QCOMPARE(link.palette().color(link.foregroundRole()), QColor(120, 170, 255));
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);

    QSignalSpy clicks(&link, &CStaticLink::clicked);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(&link, Qt::LeftButton);
    QTest::mouseClick(&link, Qt::RightButton);
    // Pressed on the label, released outside: no click.
    QTest::mousePress(&link, Qt::LeftButton);
    // The position is relative to the label, so (-5, -5) lies above and to the left of it. Of the
    // three gestures only the plain left click may count, hence the 1 below.
    QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    QCOMPARE(clicks.count(), 1);
}

void DialogsTest::messageBoxCarriesTheApplicationTitle() {
    CQtMessageBox real;
    IMessageBox& boxes = real;
    QString caption;
    QString text;
    // Queued before Show(), which blocks in its own event loop until the box is closed. The timer
    // fires inside that loop, reads the box and presses No; without it Show() would not return.
    // The captured locals outlive the call because Show() ends before this function does.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caption = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    const auto chosen =
        boxes.Show(nullptr, QMessageBox::Question, "Really?", QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(chosen, QMessageBox::No);
    QCOMPARE(caption, QString("Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)"));
    QCOMPARE(text, QString("Really?"));

    CRecordingMessageBox recorder;
    IMessageBox& answer = recorder;
    // One answer for two questions: the first call uses up the Yes, the second finds the queue
    // empty and returns the default button passed as its last argument, No.
    recorder.m_answers << QMessageBox::Yes;
    QCOMPARE(answer.Show(nullptr, QMessageBox::Question, "a", QMessageBox::Yes | QMessageBox::No),
             QMessageBox::Yes);
    QCOMPARE(
        answer.Show(nullptr, QMessageBox::Question, "b", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
        QMessageBox::No);
    QCOMPARE(recorder.m_shown.size(), 2);
    // The recorder reports the same caption as the real box above, so other cases can check titles
    // without opening a window.
    QCOMPARE(recorder.m_shown[1].caption, QString("Kestrova - SMDI over Scsi Pass-Through Interface (SPTI)"));
}

// Supplies main() with an application object and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file and not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
