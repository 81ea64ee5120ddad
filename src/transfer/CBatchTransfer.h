#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "samples/SampleEntry.h"
#include "transfer/CSampleReader.h"
#include "transfer/ITransferObserver.h"

class CancelToken;
class CSampleList;
class CSamplerConversation;
class CSamplerSearch;
class CScsiPort;
class IScsiPortHolder;

// The batch transfer of the Sample Transfer page as one blocking call: a procedure on the conversation
// with the identified sampler (CSamplerConversation: gate, lock, Master Identify, Wait, Cancel, results).
// Run sends every entry of the list, sample by sample and packet by packet, and reports each step to the
// observer. The list is read once, when Run starts; the entries leave it through the observer's
// OnSampleSent (TakeUpSentEntry), so the owner of the list changes it on its own thread.
//
// Each entry leaves the list only once the sampler has confirmed it (End of Procedure after its last
// packet): after any early end the list holds exactly the entries that were not transferred. Cancel is
// looked at between packets and inside Wait. Between samples it sends nothing more; inside a sample
// (and after a failure there) Abort Procedure takes the sampler out of the transfer.
//
class CBatchTransfer {
  public:
    CBatchTransfer(CSampleList& list, IScsiPortHolder& ports, CSamplerSearch& search);
    ~CBatchTransfer();
    CBatchTransfer(const CBatchTransfer&) = delete;
    CBatchTransfer& operator=(const CBatchTransfer&) = delete;

    // Blocks until the batch is over; a call made while a batch runs does nothing.
    BatchResult Run(ITransferObserver& observer, const CancelToken& cancel);
    const BatchResult& Result() const { return m_result; }

    // Milliseconds between a Data Packet and the fetch of its reply (the sampler's time to take the
    // packet in); 0: the next packet goes as soon as the sampler has answered.
    int m_packetPauseMs = 10;
    // Number of the first sample. 0: where the last batch of this object stopped early, as long as the
    // entries it left behind keep their order and come before any file added since, else 1.
    int m_startNumber = 0;
    // The number the next Run with m_startNumber 0 would start at, for the list as it is now.
    int ContinueNumber() const;
    // After a batch of these entries (this one's, or one sent another way): an early end with samples
    // sent leaves its next number for ContinueNumber and says so in result; any other end clears it.
    void RememberWhereItStopped(BatchResult& result, const std::vector<SampleEntry>& entries);

  private:
    enum class SampleEnd { Sent, Failed, Cancelled };

    // The list's checks, then the conversation opened; false ends the batch.
    bool BeginBatch();
    SampleEnd SendSample(const SampleEntry& entry, int number);
    SampleEnd SendPackets(const SampleEntry& entry);
    // One exchange of a sample; false when the sample ended (cancelled, bus error, Wait without end).
    bool Exchange(const char* what, const std::function<uint8_t()>& send, uint32_t& code, SampleEnd& end);
    void EndBatch();
    // Every end of a batch: the sampler is free for other programs again, then the observer hears of it.
    void Ended();

    // Shows the message, and the not-verified state when the sampler answered unexpectedly.
    void Fail(const std::string& text, SamplerError error, uint32_t code, bool notVerified);
    void Fail(const SamplerResult& result, bool notVerified);
    // The failure as the batch's result, without telling anyone yet.
    void Record(const SamplerResult& result);
    // A reply other than the one the step awaits, in the step's words (with the sampler's reason).
    void FailReply(const char* step, std::string (*stepError)(uint32_t), uint32_t code,
                   SamplerRequest request, const SampleEntry* header = nullptr);
    // Takes the sampler out of a half-sent sample; a failure is only traced.
    void AbortProcedure();
    void ReportProgress(bool newSample = false);

    CSampleList& m_list;
    IScsiPortHolder& m_ports;
    CSamplerSearch& m_search;
    ITransferObserver* m_pObserver = nullptr;
    const CancelToken* m_pCancel = nullptr;
    CScsiPort* m_pScsiPort = nullptr;
    bool m_running = false;
    BatchResult m_result;
    std::unique_ptr<CSamplerConversation> m_conversation; // while the batch runs

    // Where an early-ended batch stopped: the next number and the paths of the entries left.
    int m_continueNumber = 0;
    std::vector<std::string> m_continuePaths;

    // The sample in work.
    CSampleReader m_reader;
    std::vector<uint8_t> m_packetBytes;
    uint8_t m_reply[128] = {};
    uint32_t m_packetLength = 0;
    uint32_t m_packetNumber = 0;
    int32_t m_packetCount = 0;
    int32_t m_packetPos = 0;
    uint32_t m_wordIndex = 0;
    bool m_highBytePending = true;
    uint32_t m_wordCount = 0;
    uint8_t m_padWords = 0;
    bool m_inProcedure = false; // the sampler took the header and awaits the data
    int32_t m_samplesDone = 0;
    int32_t m_samplesTotal = 0;
    std::string m_name;

    // Rate and time left.
    uint64_t m_bytesTotal = 0;
    uint64_t m_bytesBefore = 0; // bytes of the samples finished
    std::chrono::steady_clock::time_point m_started;
};
