// The words of the Sample Transfer page's buttons, made from the list's state.
#include <QTest>

#include "ui/pages/transfer/TransferCaptions.h"

class TransferCaptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void TransferCaptionCountsTheList() {
        QCOMPARE(TransferCaption(ListCounts{}),
                 std::string("Transfer 0 Sample(s) = 0.00 MB to Device - 0 Invalid Sample(s)"));
        QCOMPARE(TransferCaption(ListCounts{2, 1, 344.0, false}),
                 std::string("Transfer 2 Sample(s) = 0.34 MB to Device - 1 Invalid Sample(s)"));
    }

    void EraseAndKeyHintFollowTheChosenRow() {
        QCOMPARE(EraseRowCaption(-1), std::string("Erase Sample"));
        QCOMPARE(EraseRowCaption(4), std::string("Erase Nr: 5"));
        QCOMPARE(KeyHintText(KeyHint::None), std::string());
        QCOMPARE(KeyHintText(KeyHint::RowKeys), std::string("F2 = Play/Stop\tF3 = Erase\nF4 = AutoTune"));
    }

    void NoteCaptionsNameTheNote_data() {
        QTest::addColumn<int>("note");
        QTest::addColumn<QString>("renumber");
        QTest::addColumn<QString>("reset");
        QTest::newRow("60") << 60 << "Renumber - Start Note: C3"
                            << "Reset All - Initial Note: C3";
        QTest::newRow("127") << 127 << "Renumber - Start Note: G8"
                             << "Reset All - Initial Note: G8";
        QTest::newRow("0") << 0 << "Renumber - Start Note: C-2"
                           << "Reset All - Initial Note: C-2";
        QTest::newRow("61") << 61 << "Renumber - Start Note: C#3"
                            << "Reset All - Initial Note: C#3";
        QTest::newRow("128") << 128 << "Renumber - Start Note: ?0"
                             << "Reset All - Initial Note: ?0";
    }
    void NoteCaptionsNameTheNote() {
        QFETCH(int, note);
        QFETCH(QString, renumber);
        QFETCH(QString, reset);
        QCOMPARE(QString::fromStdString(RenumberCaption(note)), renumber);
        QCOMPARE(QString::fromStdString(ResetAllCaption(note)), reset);
    }

    void SortCaptionNamesTheKey() {
        QCOMPARE(QString(SortButtonCaption(SortKey::Name)), QString("Sort Samples:\nby Name"));
        QCOMPARE(QString(SortButtonCaption(SortKey::Root)), QString("Sort Samples:\nby Root Note"));
        QCOMPARE(QString(SortButtonCaption(SortKey::InvalidReverse)),
                 QString("Sort Samples:\nInvalid first"));
    }
};

QTEST_GUILESS_MAIN(TransferCaptionsTest)
#include "transfer_captions_test.moc"
