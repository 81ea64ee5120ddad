// The batch's messages as the Sample Transfer page shows them: the core's text and the page's advice.
#include <QTest>

#include "conversation/ConversationTexts.h"
#include "transfer/TransferTexts.h"
#include "ui/app/SamplerResultText.h"

class TransferMessageTextTest : public QObject {
    Q_OBJECT

  private slots:
    void EachMessageReadsAsThePageShowsIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown");
        auto row = [](const char* name, const std::string& text, SamplerError error, const char* shown) {
            QTest::newRow(name) << QString::fromStdString(text) << int(error) << QString::fromUtf8(shown);
        };
        using namespace TransferTexts;
        using namespace ConversationTexts;
        row("identify", CommunicationError(0x20000), SamplerError::Rejected,
            "Sampler Communication Error: 0x20000 \nPlease try again or check Preferences !");
        row("header", SampleHeaderError(0x1010000), SamplerError::Unexpected,
            "Send Sample Header Error: 0x1010000 \nPlease try again or check Preferences !");
        row("begin_reason", BeginTransferError(0x20000) + Reason(2, 2), SamplerError::Rejected,
            "Begin Sample Transfer Error: 0x20000\nThe sampler's reason: message not appropriate now "
            "(0002/0002) \nPlease try again or check Preferences !");
        row("packet_length", PacketLengthTooSmall(16), SamplerError::BadReply,
            "Begin Sample Transfer Error: the sampler announced a packet length of 16 bytes, too short for "
            "one Data Packet \nPlease try again or check Preferences !");
        row("bulk_protect", SampleHeaderError(0x20000) + Reason(2, 2), SamplerError::BulkProtect,
            "Please make sure that Bulk protect Switch is Off !");
        row("wait", WaitGaveUp("Data Packet"), SamplerError::WaitGaveUp,
            "Sampler Busy: the sampler kept answering Wait after the Data Packet and nothing more came.\n"
            "Please check the sampler, then try again !");
        row("scsi", ScsiError("Data Packet", "gone"), SamplerError::Scsi,
            "SCSI Error during the Data Packet: gone\nPlease check that the sampler is on and connected, "
            "then "
            "search for it again in Preferences !");
        row("ended_early", EndedEarly("s1", 4064, 6008), SamplerError::EndedEarly,
            "Data Packet Error: the sampler ended the transfer of \"s1\" after 4064 of 6008 bytes, so it "
            "holds only part of the sample.\nThe sample stays in the list: please try again or check "
            "Preferences !");
        row("no_sampler", NoSamplerIdentified(), SamplerError::NoSampler,
            "No sampler is verified at the current SCSI address, so nothing was sent.\nPlease search for the "
            "sampler in Preferences !");
        row("in_use", SamplerInUse("busy"), SamplerError::SamplerInUse,
            "Another program is talking to the sampler, so nothing was sent: busy\nPlease transfer again "
            "when it is done !");
        row("missing", CannotOpenFile("/a.wav"), SamplerError::FileMissing,
            "Cannot open the file /a.wav\nIt was moved or deleted after it was added. Please add it again !");
        row("changed", FileChanged("/a.wav"), SamplerError::FileChanged,
            "The file /a.wav has changed since it was added to the list.\nPlease erase it and add it again "
            "!");
        row("shrank", FileShrank("/a.wav", 10, 20), SamplerError::FileShrank,
            "The file /a.wav became shorter while it was being sent (10 of 20 bytes of audio could be "
            "read).\nThe sample stays in the list: erase it and add it again !");
        row("empty", NothingToSend(), SamplerError::NothingToSend,
            "The list holds no sample to transfer.\nPlease add WAV files first !");
        row("invalid", InvalidEntries(), SamplerError::InvalidEntries,
            "The list holds invalid samples (16 bits, mono or stereo, 2000 to 48001 Hz are needed).\n"
            "Please erase them first !");
        row("root_key", RootKeyOutOfRange("odd", 316), SamplerError::RootKey,
            "The sample \"odd\" has the root key 316, which is no key from 0 to 127, so nothing was sent.\n"
            "Please set its root key, then transfer again !");
        row("start", StartNumberTooHigh(16777215), SamplerError::StartNumber,
            "Sample numbers go up to 16777215; a batch starting at 16777215 would pass it, so nothing was "
            "sent.\nPlease start at a lower number !");
        // The sampler's refusals of a header, each with its own advice.
        row("no_memory", SampleHeaderError(0x20000) + Reason(0x20, 4), SamplerError::NoMemory,
            "Send Sample Header Error: 0x20000\nThe sampler's reason: not enough sample memory (0020/0004) \n"
            "Not enough sample memory: please delete samples in the sampler, then try again !");
        row("format", SampleHeaderError(0x20000) + Reason(0x20, 7), SamplerError::UnsupportedFormat,
            "Send Sample Header Error: 0x20000\nThe sampler's reason: channel count not supported "
            "(0020/0007) \n"
            "The sampler cannot take this format: please send 16-bit mono or stereo samples !");
        row("loop_type", SampleHeaderError(0x20000) + Reason(2, 0), SamplerError::LoopType,
            "Send Sample Header Error: 0x20000\nThe sampler's reason: message or procedure not supported "
            "(0002/0000) \nThe sampler cannot take this loop type: please loop the sample forward or not at "
            "all !");
        row("number", SampleHeaderError(0x20000) + Reason(0x20, 0), SamplerError::WrongNumber,
            "Send Sample Header Error: 0x20000\nThe sampler's reason: sample number out of range (0020/0000) "
            "\n"
            "Please choose a sample number that the sampler has !");
        row("busy", SampleHeaderError(0x20000) + Reason(5, 0), SamplerError::Busy,
            "Send Sample Header Error: 0x20000\nThe sampler's reason: device busy (0005/0000) \n"
            "The sampler is busy: please try again when it is done !");
    }
    void EachMessageReadsAsThePageShowsIt() {
        QFETCH(QString, text);
        QFETCH(int, error);
        QFETCH(QString, shown);
        const TransferMessage message{text.toStdString(), SamplerError(error),
                                      SamplerAdviceFor(SamplerError(error))};
        QCOMPARE(QString::fromStdString(TransferMessageText(message)), shown);
        // The core's own text holds no advice of the page.
        QVERIFY(!text.contains(QStringLiteral("Preferences")));
    }

    // The memory page words every category of the table: the core's text, then its one advice sentence;
    // bulk protection is named for that category alone.
    void TheMemoryPageAdvisesEachCategoryOnce() {
        for (int i = int(SamplerError::NoSampler); i <= int(SamplerError::FileWrite); ++i) {
            SamplerResult result;
            result.Fail(SamplerError(i), "What happened.");
            const QString shown = MemoryResultText(result);
            const std::string advice = SamplerAdviceSentence(result.advice);
            QCOMPARE(shown,
                     QString::fromStdString(advice.empty() ? "What happened." : "What happened.\n" + advice));
            QCOMPARE(shown.contains(QStringLiteral("Bulk protect")),
                     SamplerError(i) == SamplerError::BulkProtect);
        }
    }
};

// Runs with a QCoreApplication and no display, so the code tested here must not create widgets.
QTEST_GUILESS_MAIN(TransferMessageTextTest)
#include "transfer_message_text_test.moc"
