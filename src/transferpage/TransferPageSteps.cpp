// The named steps of the Sample Transfer page and what the status line says after each.
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "base/Utf8Path.h"
#include "pitch/AutoTune.h"
#include "samples/AutoMap.h"
#include "samples/EntryReason.h"
#include "samples/FileNames.h"
#include "samples/KeyAllocation.h"
#include "samples/ListDuplicates.h"
#include "samples/NoteNames.h"
#include "transfer/ITransferObserver.h"
#include "transferpage/CTransferPageModel.h"

namespace {

std::string N(long long value) {
    return std::to_string(value);
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// " as number 14", " as numbers 14–16", " as numbers 3, 5, 9"; "" when nothing was sent.
std::string NumbersUsed(const std::vector<SentSample>& sent) {
    if (sent.empty()) return "";
    if (sent.size() == 1) return " as number " + N(sent.front().number);
    bool run = true;
    for (size_t i = 1; i < sent.size(); ++i)
        run = run && sent[i].number == sent[i - 1].number + 1;
    if (run) return " as numbers " + N(sent.front().number) + "\u2013" + N(sent.back().number);
    std::vector<std::string> numbers;
    numbers.reserve(sent.size());
    for (const SentSample& s : sent)
        numbers.push_back(N(s.number));
    return " as numbers " + Join(numbers, ", ");
}

} // namespace

void CTransferPageModel::Renumber(int startNote, int step, bool onlyWhiteKeys) {
    Change(
        "Renumber", [&] { ::Renumber(m_list, startNote, step, onlyWhiteKeys); },
        "Renumbered " + N(long(Entries().size())) + " sample(s) from " + NoteName(startNote));
}

void CTransferPageModel::ResetAll(int note) {
    Change(
        "Reset All", [&] { ::ResetAll(m_list, note); },
        "Root key of " + N(long(Entries().size())) + " sample(s) set to " + NoteName(note));
}

void CTransferPageModel::Sort(const SortRadios& radios) {
    const char* by = radios.bName   ? "by name"
                     : radios.bRoot ? "by root key"
                                    : "invalid first, the others reversed";
    Change(
        "Sort", [&] { OnSortSamples(m_list, radios); },
        "Sorted " + N(long(Entries().size())) + " sample(s) " + by);
}

void CTransferPageModel::EraseRow() {
    const SampleEntry* entry = m_list.EntryAtRow(m_list.m_nEraseRow);
    if (!entry) return;
    const std::string what = "Nr. " + N(entry->m_nNumber);
    const std::string name = entry->m_strName;
    Change(
        "Erase " + what, [&] { m_list.OnEraseNr(); }, "Erased " + what + " (" + name + ")");
}

void CTransferPageModel::EraseInvalid() {
    const auto invalid = std::count_if(Entries().begin(), Entries().end(),
                                       [](const SampleEntry& e) { return e.m_bValid != 1; });
    Change(
        "Erase Invalid", [&] { m_list.OnEraseInvalid(); }, "Erased " + N(invalid) + " invalid sample(s)");
}

void CTransferPageModel::EraseAll() {
    const long count = long(Entries().size());
    Change(
        "Erase All", [&] { m_list.OnEraseAll(); }, "Erased all " + N(count) + " sample(s)");
}

void CTransferPageModel::AutoMap() {
    Change(
        "Auto Map", [&] { OnAutoMap(m_list); },
        "Auto Map: the key ranges of " + N(long(Entries().size())) + " sample(s) cover the keyboard");
}

void CTransferPageModel::AddReadFiles(const std::vector<std::string>& paths) {
    const std::list<SampleEntry> before = Entries();
    // Looked up, not searched for: a drop of thousands of files on a long list.
    std::unordered_set<std::string> listed;
    for (const SampleEntry& e : before)
        listed.insert(e.m_strPath);
    const long again =
        std::count_if(paths.begin(), paths.end(), [&](const std::string& p) { return listed.count(p) != 0; });
    m_list.AddFiles(paths);
    for (auto e = std::next(Entries().begin(), static_cast<std::ptrdiff_t>(before.size()));
         e != Entries().end(); ++e)
        listed.insert(e->m_strPath);
    const long added = long(Entries().size() - before.size());
    KeepStep(before, added == 1 ? std::string("Add 1 File") : "Add " + N(added) + " Files");
    std::vector<std::string> parts{added == 1 ? std::string("1 file added") : N(added) + " files added"};
    // The list skips a file it cannot read; the status line names them.
    std::vector<std::string> unread;
    for (const std::string& path : paths)
        if (listed.count(path) == 0) unread.push_back(Utf8FileName(path));
    if (!unread.empty())
        parts.push_back(unread.size() == 1
                            ? "1 file could not be read: " + unread.front()
                            : N(long(unread.size())) + " files could not be read: " + Join(unread, ", "));
    // Twice the same file, or two names the sampler cannot tell apart, is most often a slip.
    if (again > 0)
        parts.push_back(again == 1 ? std::string("1 file is in the list already; added again")
                                   : N(again) + " files are in the list already; added again");
    // What the sampler cannot take, and why (the V cells' tooltips say it for each).
    long invalid = 0;
    std::string first;
    for (auto it = std::next(Entries().begin(), long(before.size())); it != Entries().end(); ++it)
        if (it->m_bValid != 1 && invalid++ == 0)
            first = Utf8FileName(it->m_strPath) + ": " + EntryInvalidReason(*it);
    if (invalid > 0)
        parts.push_back(N(invalid) + " cannot go to the sampler (" + first + (invalid > 1 ? ", ..." : "") +
                        ")");
    const ListDuplicates duplicates = FindDuplicates(Entries());
    if (duplicates.sameNameCount > duplicates.samePathCount)
        parts.push_back("some samples will have the same name on the sampler (see the Name tooltips)");
    SetStatus(Join(parts, "; "));
}

void CTransferPageModel::CellEdited(int row, int column, const std::string& text, CellUpdate results[4]) {
    const std::list<SampleEntry> before = Entries();
    m_list.OnCellEdited(row, column, text, results);
    const std::string what = column == 1 ? "Name" : "Root Key";
    const bool nameless = column == 1 && SamplerName(text).find_first_not_of(' ') == std::string::npos;
    if (nameless)
        if (const SampleEntry* entry = m_list.EntryAtRow(row))
            SetStatus("Nr. " + N(row + 1) + " needs a name: it is named " + entry->m_strName +
                      " after its file");
    if (!KeepStep(before, "Edit " + what + " of Nr. " + N(row + 1))) return;
    if (const SampleEntry* entry = m_list.EntryAtRow(row))
        if (!nameless)
            SetStatus(column == 1 ? "Nr. " + N(row + 1) + " is named " + entry->m_strName
                                  : "Nr. " + N(row + 1) + " has the root key " + N(entry->m_nRootKey) + " (" +
                                        entry->m_strRootName + ")");
    // A new name may now be the same as another's.
    if (column == 1) m_list.MarkDuplicates(true);
}

void CTransferPageModel::ChooseRow(int row) {
    m_list.OnItemSelected(row);
    if (const SampleEntry* e = m_list.EntryAtRow(row); e && e->m_bValid != 1)
        SetStatus("Nr. " + N(row + 1) + " cannot go to the sampler: " + EntryInvalidReason(*e));
}

void CTransferPageModel::AutoTuneRow(int row) {
    const std::list<SampleEntry> before = Entries();
    const PitchResult result = ::AutoTuneRow(m_list, row);
    KeepStep(before, "Auto Tune of Nr. " + N(row + 1));
    if (result == PitchResult::kTuned) {
        if (const SampleEntry* e = m_list.EntryAtRow(row))
            SetStatus("Auto Tune of Nr. " + N(row + 1) + ": " + e->m_strRootName + " " +
                      SignedCentsText(e->m_dFineCents));
    } else if (result != PitchResult::kNoEntry) {
        SetStatus("Auto Tune of sample " + N(row + 1) + ": " + PitchResultText(result));
    }
}

int CTransferPageModel::EraseKey(int row, int column) {
    const std::list<SampleEntry> before = Entries();
    const SampleEntry* entry = m_list.EntryAtRow(row);
    const std::string name = entry ? entry->m_strName : std::string();
    const int next = m_list.OnEraseKey(row, column);
    KeepStep(before, "Erase Nr. " + N(row + 1));
    if (Entries().size() != before.size()) SetStatus("Erased Nr. " + N(row + 1) + " (" + name + ")");
    return next;
}

void CTransferPageModel::AutoTuned(const std::list<SampleEntry>& before, const AutoTuneSummary& r) {
    m_list.RebuildRows();
    KeepStep(before, "Auto Tune");
    std::string text = "Auto Tune: " + N(r.tuned) + " of " + N(r.total) + " sample(s) tuned";
    std::vector<std::string> left;
    if (r.noPitch) left.push_back(N(r.noPitch) + " had no pitch");
    if (r.unreadable) left.push_back(N(r.unreadable) + " could not be read");
    if (r.tooLong) left.push_back(N(r.tooLong) + " too long to analyse");
    if (!left.empty()) text += "; " + Join(left, ", ");
    if (r.cancelled) text += " (cancelled after " + N(r.done) + ")";
    SetStatus(text);
}

void CTransferPageModel::BatchStarted(const std::string& model, const std::string& address) {
    m_nBatchTotal = int(Entries().size());
    m_strBatchModel = model;
    m_strBatchAddress = address;
    m_batchBefore = Entries();
    SetStatus("");
}

void CTransferPageModel::BatchEnded(const BatchResult& result, long long seconds) {
    // What was sent is on the sampler; the entries can still come back into the list.
    if (!result.sent.empty()) KeepStep(m_batchBefore, "Transfer (put the sent entries back into the list)");
    m_batchBefore.clear();
    SetStatus(BatchStatus(result, seconds));
}

std::string CTransferPageModel::BatchStatus(const BatchResult& result, long long seconds) const {
    const long sent = long(result.sent.size());
    const std::string numbers = NumbersUsed(result.sent);
    // The sample that was under way (or next) when the batch stopped: the first one still in the list.
    const std::string where = N(std::min(m_nBatchTotal, m_nBatchTotal - result.remaining + 1)) + " of " +
                              N(m_nBatchTotal) + "; " + N(result.remaining) + " remain in the list" +
                              (sent ? "; " + N(sent) + " sent" + numbers : std::string());
    switch (result.outcome) {
    case BatchOutcome::Completed:
        return N(sent) + " sample" + (sent == 1 ? "" : "s") + " sent to " + m_strBatchModel + " at " +
               m_strBatchAddress + numbers + " in " + N(seconds) + " s";
    case BatchOutcome::Cancelled:
        return "Cancelled after sample " + where;
    case BatchOutcome::Failed:
        return "Stopped at sample " + where;
    case BatchOutcome::Refused:
    case BatchOutcome::None:
        break;
    }
    return "";
}
