// "Test the sampler" on the Preferences page: off until a sampler is found, then the probe's report in a
// dialog, kept for the Bug Report dialog, which offers it for the mail.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "UiTestApp.h"
#include "ui/dialogs/CFeedbackDialog.h"
#include "ui/dialogs/CProbeDialog.h"
#include "ui/widgets/CStaticLink.h"

class ProbeTest : public QObject {
    Q_OBJECT
  private slots:
    void testingTheSamplerShowsAReportTheBugReportOffers();
};

void ProbeTest::testingTheSamplerShowsAReportTheBugReportOffers() {
    UiTestApp t("0:5=A4000");
    QVERIFY(t.Start());
    auto* probe = t.Find<QPushButton>("probeButton");
    QVERIFY(probe);
    QVERIFY(!probe->isEnabled());
    {
        // Before any test the Bug Report has nothing to offer.
        CFeedbackDialog dialog(t.App(), t.Window());
        QVERIFY(!dialog.findChild<QCheckBox*>("includeProbeReport"));
    }
    QTest::mouseClick(t.Find<QPushButton>("searchButton"), Qt::LeftButton);
    QTRY_VERIFY(probe->isEnabled());
    QTest::mouseClick(probe, Qt::LeftButton);
    CProbeDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = t.Window()->findChild<CProbeDialog*>("probeDialog")) != nullptr);
    QVERIFY(dialog->isModal());
    auto* report = dialog->findChild<QPlainTextEdit*>("probeReport");
    QTRY_VERIFY_WITH_TIMEOUT(report->toPlainText().contains("Open questions:"), 10000);
    QVERIFY(report->toPlainText().contains("numbers 1 to 128, 0 held"));
    QVERIFY(report->toPlainText().contains("smdi.transmit-midi: no: Message Reject 0002/0000"));
    QCOMPARE(t.App()->LastProbeReport(), report->toPlainText());
    dialog->findChild<QPushButton*>("probeClose")->click();

    CFeedbackDialog feedback(t.App(), t.Window());
    auto* include = feedback.findChild<QCheckBox*>("includeProbeReport");
    QVERIFY(include);
    QVERIFY(include->isChecked());
    feedback.OnAddressClicked();
    QCOMPARE(t.m_opener->m_opened.size(), 1);
    const QString mail = t.m_opener->m_opened.last().toString(QUrl::FullyDecoded);
    QVERIFY2(mail.contains("body=Kestrova probe report"), qPrintable(mail));
    include->setChecked(false);
    feedback.OnAddressClicked();
    QVERIFY(!t.m_opener->m_opened.last().toString(QUrl::FullyDecoded).contains("body="));
}

QTEST_MAIN(ProbeTest)
#include "probe_test.moc"
