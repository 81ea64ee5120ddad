#include "samples/CSampleList.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "samples/CWaveFile.h"
#include "samples/EntryLoop.h"
#include "samples/EntryNotes.h"
#include "samples/EntryReason.h"
#include "samples/FileNames.h"
#include "samples/ISampleConverter.h"
#include "samples/ISampleListView.h"
#include "samples/ListDuplicates.h"
#include "samples/LoopCheck.h"
#include "samples/NoteNames.h"
#include "samples/SampleLoop.h"
#include "samples/SamplePitch.h"
#include "samples/ValueRules.h"

namespace {
constexpr uint32_t kMinRate = 2000;
constexpr uint32_t kMaxRate = 48001; // 48001, not 48000: the sampler's own limit
constexpr int kCellCount = 16;
constexpr int kLoopColumn = 9;
constexpr int kValidColumn = 10;
constexpr int kSecondsColumn = 11;
} // namespace

CSampleList::CSampleList(ISampleListView* view, ISoundPlayer* player) : m_pView(view), m_pPlayer(player) {}

void CSampleList::AddFiles(const std::vector<std::string>& paths) {
    // Marks and counts go on from where they are when they still hold the list as it is.
    const size_t first = m_sampleList.size();
    const bool marksGoOn = m_pView && m_bDuplicatesCurrent && m_duplicates.Size() == first;
    if (m_counts.entries != first) m_counts = Count(m_sampleList);
    for (const std::string& path : paths) {
        SampleEntry entry;
        entry.m_nNumber = m_nNextNumber;
        entry.m_strName = SamplerName(SampleNameFromPath(path));
        entry.m_strPath = path;
        const bool readable = ReadWaveInfo(entry) != 0;
        ConvertedSample converted;
        if (m_pConverter && m_pConverter->Convert(path, readable ? &entry : nullptr, converted)) {
            SampleEntry sent;
            sent.m_nNumber = entry.m_nNumber;
            sent.m_strPath = converted.m_strFile;
            if (ReadWaveInfo(sent) != 0 && sent.m_bValid == 1) {
                const bool ownName = readable && entry.m_bNameFromFile;
                const std::string fileName = entry.m_strName;
                entry = sent;
                // The name comes from the source: the one a file of ours carries, else its file name.
                entry.m_strName = ownName ? fileName : SamplerNameFromSource(path);
                entry.m_bNameFromFile = ownName;
                entry.m_strPath = path;
                entry.m_strSendPath = converted.m_strFile;
                entry.m_strConvertedFrom = converted.m_strFrom;
                entry.m_strConvertedBits = converted.m_strSourceBits;
            } else if (!readable) {
                continue;
            }
        } else if (!readable) {
            continue; // unreadable files are skipped without a word
        }
        // The reason that holds: the conversion's when it was tried, else the sampler's format rules.
        if (entry.m_bValid != 1)
            entry.m_strInvalidReason =
                InvalidReasonAtIntake(path, converted.m_strWhyNot, converted.m_bUnreadable);
        InsertRow(entry);
        ++m_nNextNumber;
        m_counts.Add(entry);
        m_sampleList.push_back(std::move(entry));
    }
    if (marksGoOn)
        MarkAdded(first);
    else
        MarkDuplicates();
    ShowCounts(false);
}

int CSampleList::ReadWaveInfo(SampleEntry& entry) {
    CWaveFile wave;
    // Only the headers are wanted here: reading them is quicker than mapping the file.
    if (wave.ReadHeaders(entry.m_strPath) != 0) return 0;

    // A file of ours carries the sampler's own name; files from elsewhere are named after the file.
    if (wave.WrittenByKestrova() && !wave.InfoName().empty()) {
        entry.m_strName = SamplerName(wave.InfoName());
        entry.m_bNameFromFile = true;
    }
    const SamplePitch pitch =
        PitchFromSmpl(wave.m_smpl.midiUnityNote, wave.m_smpl.midiPitchFraction, wave.WrittenRootKey());
    entry.m_nRootKey = pitch.rootKey;
    entry.m_eRootSource = wave.HasSmpl() ? SampleEntry::RootSource::File : SampleEntry::RootSource::None;
    entry.m_dFineCents = pitch.fineCents;
    entry.m_nFineSteps = FineSteps(entry.m_dFineCents);
    // Any loop the file names is a loop; its type is kept for the note that it is sent forward.
    const uint32_t fileLoopType = wave.m_loop.type;
    entry.m_nLoopMode = 0;
    entry.m_nLoopStart = wave.m_loop.start;
    entry.m_nLoopEnd = wave.m_loop.end;
    entry.m_bValid = 1;

    entry.m_nSampleRate = wave.SampleRate();
    if (entry.m_nSampleRate < kMinRate || entry.m_nSampleRate > kMaxRate) entry.m_bValid = 0;

    // The whole 16-bit count decides: 258 channels must not pass as stereo through its low byte.
    const uint16_t channels = wave.Channels();
    entry.m_nChannels = static_cast<uint8_t>(channels & 0xFF);
    if (channels == 0 || channels > 2) entry.m_bValid = 0;

    entry.m_nBitsPerSample = static_cast<uint8_t>(wave.BitsPerSample() & 0xFF);
    // Only integer PCM is sent as it is; ADPCM, GSM, MP3 or floats that declare 16 bits would be noise.
    entry.m_nFormatTag = wave.FormatTag();
    if (wave.BitsPerSample() == 16 && wave.IsPcm()) {
        entry.m_nDataWords = wave.DataSize() / 2;
        entry.m_nMissingDataBytes = wave.DeclaredDataSize() - wave.DataSize();
    } else {
        entry.m_bValid = 0;
        entry.m_nDataWords = 0;
    }

    // No channels: no frames, rather than a division by zero.
    entry.m_nFrames = entry.m_nChannels ? entry.m_nDataWords / entry.m_nChannels : 0;
    // No rate: a duration and size of 0 rather than infinities (the entry is invalid anyway).
    entry.m_dSeconds = entry.m_nSampleRate ? static_cast<double>(entry.m_nFrames) / entry.m_nSampleRate : 0.0;
    // In 64 bits, so a hostile rate cannot wrap; for every valid rate the same as in 32 bits.
    const uint64_t rate =
        static_cast<uint64_t>(entry.m_nBitsPerSample) * entry.m_nSampleRate / 8 * entry.m_nChannels / 1024;
    entry.m_dKBytes = entry.m_dSeconds * static_cast<double>(rate);

    entry.m_nLowKey = entry.m_nHighKey = entry.m_nRootKey;

    entry.m_nPadWords = 0;
    SetEntryLoop(entry, entry.m_nLoopMode, entry.m_nLoopStart, entry.m_nLoopEnd, fileLoopType);
    return 1;
}

std::vector<std::string> CSampleList::CellTexts(const SampleEntry& e) {
    std::vector<std::string> cells;
    cells.reserve(kCellCount);
    cells.push_back(FormatInt(e.m_nNumber));
    cells.push_back(e.m_strName);
    cells.push_back(FormatInt(e.m_nRootKey));
    cells.push_back(e.m_strRootName);
    cells.push_back(SignedCentsText(e.m_dFineCents));
    cells.push_back(SignedStepsText(e.m_nFineSteps));
    cells.push_back(FormatReal(e.m_nSampleRate * 0.001, 1));
    cells.push_back(FormatInt(e.m_nChannels));
    // A converted row says what it was made from: "24→16".
    cells.push_back(e.IsConverted() ? e.m_strConvertedBits + "\u2192" + FormatInt(e.m_nBitsPerSample)
                                    : FormatInt(e.m_nBitsPerSample));
    // A loop that cannot lie inside the sample is shown as doubtful, so it can be mended before sending.
    cells.push_back(
        e.m_nLoopMode == 1
            ? "-"
            : FormatInt(e.m_nLoopMode) +
                  (LoopDoesNotFit(e) || !LoopClampNote(e).empty() || !LoopTypeNote(e).empty() ? "?" : ""));
    cells.push_back(e.m_bValid == 1 ? "+" : "-");
    cells.push_back(FormatReal(e.m_dSeconds, 2));
    cells.push_back(FormatReal(e.m_dKBytes, 1));
    cells.push_back(FormatInt(e.m_nLowKey));
    cells.push_back(FormatInt(e.m_nHighKey));
    cells.push_back(e.m_strShownPath.empty() ? e.m_strPath : e.m_strShownPath);
    return cells;
}

std::string CSampleList::ConvertedToolTip(const SampleEntry& e) {
    if (!e.IsConverted()) return "";
    char rate[32];
    // %g drops trailing zeros: 48000 reads "48" and 44100 reads "44.1".
    std::snprintf(rate, sizeof rate, "%g", e.m_nSampleRate * 0.001);
    return e.m_strConvertedFrom + ", converted to " + FormatInt(e.m_nBitsPerSample) + "-bit " + rate +
           " kHz " + (e.m_nChannels == 1 ? "mono" : "stereo");
}

bool CSampleList::InsertRow(SampleEntry& entry) {
    NoteName(entry.m_nRootKey, entry.m_strRootName);
    if (!m_pView) return false;
    const int row = entry.m_nNumber - 1;
    const std::vector<std::string> cells = CellTexts(entry);
    if (m_pView->InsertRow(row, cells[0]) != row) return false;
    for (int column = 0; column < kCellCount; ++column)
        if (!m_pView->SetCell(row, column, cells[column])) return false;
    if (entry.IsConverted()) {
        const std::string tip = ConvertedToolTip(entry);
        for (int column = 0; column < kCellCount; ++column)
            m_pView->SetCellTip(row, column, tip);
    }
    const std::string loop = LoopProblem(entry);
    if (!loop.empty())
        m_pView->SetCellTip(row, kLoopColumn,
                            "The " + loop + "; the sampler may refuse it. Mend the loop points in the file.");
    else if (const std::string moved = LoopClampNote(entry); !moved.empty())
        m_pView->SetCellTip(row, kLoopColumn,
                            "The " + moved + ". Mend the loop points in the file for another end.");
    else if (const std::string type = LoopTypeNote(entry); !type.empty())
        m_pView->SetCellTip(row, kLoopColumn,
                            "The file's " + type + ": the sampler plays forward loops only.");
    if (entry.m_bValid != 1 && !entry.m_strInvalidReason.empty()) {
        std::string tip = "Not sent: " + entry.m_strInvalidReason + ".";
        m_pView->SetCellTip(row, kValidColumn, tip);
    }
    // The length shown is what the file holds, not what its header promised.
    if (const std::string cut = CutShortNote(entry); !cut.empty()) {
        std::string tip = cut + ".";
        tip[0] = 'T';
        m_pView->SetCellTip(row, kSecondsColumn, tip);
    }
    return true;
}

// The order of the list decides: with entry 2 of 5 gone, the old 3, 4 and 5 become 2, 3 and 4.
void CSampleList::RebuildRows() {
    if (m_pView) m_pView->DeleteAllRows();
    m_nNextNumber = 1;
    for (SampleEntry& entry : m_sampleList) {
        entry.m_nNumber = m_nNextNumber;
        InsertRow(entry);
        ++m_nNextNumber;
    }
    MarkDuplicates();
    UpdateCounts(false);
}

void CSampleList::MarkDuplicates(bool clearOthers) {
    constexpr int kNameColumn = 1;
    m_bDuplicatesCurrent = false;
    if (!m_pView) return;
    m_duplicates.Clear();
    std::vector<size_t> changed;
    for (const SampleEntry& entry : m_sampleList)
        m_duplicates.Add(entry, ConvertedToolTip(entry), changed);
    m_bDuplicatesCurrent = true;
    for (size_t position = 0; position < m_duplicates.Size(); ++position)
        if (clearOthers || !m_duplicates.Note(position).empty())
            m_pView->SetCellTip(m_duplicates.Row(position), kNameColumn, m_duplicates.Tip(position));
}

void CSampleList::MarkAdded(size_t first) {
    constexpr int kNameColumn = 1;
    std::vector<size_t> changed;
    // Found from the end: the new entries are few, the list may be long.
    auto it = std::prev(m_sampleList.end(), static_cast<std::ptrdiff_t>(m_sampleList.size() - first));
    for (; it != m_sampleList.end(); ++it)
        m_duplicates.Add(*it, ConvertedToolTip(*it), changed);
    // An earlier entry can be named twice: once for its path, once for its name.
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (size_t position : changed)
        m_pView->SetCellTip(m_duplicates.Row(position), kNameColumn, m_duplicates.Tip(position));
}

void CSampleList::Tally::Add(const SampleEntry& e) {
    if (e.m_bValid == 1) {
        ++valid;
        kBytes += e.m_dKBytes;
    } else {
        ++invalid;
    }
    ++entries;
}

CSampleList::Tally CSampleList::Count(const std::list<SampleEntry>& entries) {
    Tally counts;
    for (const SampleEntry& e : entries)
        counts.Add(e);
    return counts;
}

ListCounts CSampleList::Counts() const {
    return Shown(Count(m_sampleList));
}

ListCounts CSampleList::Shown(const Tally& tally) {
    ListCounts counts;
    counts.valid = tally.valid;
    counts.invalid = tally.invalid;
    counts.kBytes = tally.kBytes;
    counts.transferEnabled = tally.invalid == 0 && tally.valid > 0;
    return counts;
}

// One invalid entry is enough to disable the transfer, and an empty list disables it too.
bool CSampleList::TransferEnabled() const {
    bool anyValid = false;
    for (const SampleEntry& e : m_sampleList) {
        if (e.m_bValid != 1) return false;
        anyValid = true;
    }
    return anyValid;
}

void CSampleList::UpdateCounts(bool initial) {
    // Called after changes the list does not see: everything is counted again.
    m_counts = Count(m_sampleList);
    ShowCounts(initial);
}

void CSampleList::ShowCounts(bool initial) {
    m_nEraseRow = -1;
    if (!m_pView) return;
    if (!initial) m_pView->HideHints();
    m_pView->ShowCounts(Shown(m_counts));
    m_pView->ShowEraseRow(-1);
    m_pView->ShowKeyHint(KeyHint::None);
}

void CSampleList::OnCellEdited(int row, int column, const std::string& text, CellUpdate results[4]) {
    for (int i = 0; i < 4; ++i)
        results[i] = CellUpdate{};
    SampleEntry* entry = EntryAtRow(row);
    if (!entry) return;
    if (column == 1) {
        m_bDuplicatesCurrent = false; // the name may now be another's
        // The cell shows what the sampler will get.
        // A sample is never nameless: an empty name falls back to the file's, as when it was added.
        std::string name = SamplerName(text);
        if (name.find_first_not_of(' ') == std::string::npos) name = SamplerNameFromSource(entry->m_strPath);
        if (entry->m_strName != name) entry->m_bEdited = true;
        entry->m_strName = name;
        results[0] = {1, entry->m_strName};
    } else if (column == 2) {
        // The list control already holds the text to 0..127; hold it here too for any other caller.
        const int key = ReadInt(Validate(text, 0, 127, true).text);
        if (key != entry->m_nRootKey || entry->m_nLowKey != key || entry->m_nHighKey != key) {
            entry->m_bEdited = true;
            entry->m_eRootSource = SampleEntry::RootSource::Edited;
        }
        entry->m_nRootKey = static_cast<uint16_t>(key);
        entry->m_nLowKey = entry->m_nHighKey = entry->m_nRootKey;
        NoteName(key, entry->m_strRootName);
        results[0] = {3, entry->m_strRootName};
        results[1] = {13, FormatInt(key)};
        results[2] = {14, FormatInt(key)};
    }
}

// Searches by number, not by place. The pointer stays good until that entry is erased, as list
// nodes do not move.
SampleEntry* CSampleList::EntryAtRow(int row) {
    for (SampleEntry& e : m_sampleList)
        if (e.m_nNumber == row + 1) return &e;
    return nullptr;
}
