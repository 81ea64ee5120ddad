#include "midilink/SampleRangeEdit.h"

#include <map>

#include "base/AsciiText.h"
#include "midi/SampleParameters.h"
#include "midi/YamahaParameterMessages.h"

namespace {

const yamaha::ParameterNumber kNameParameter = {0, 2, 0, 0, 0, 0};

enum class Got { Value, None, Failed };

class EditSession {
  public:
    EditSession(CMidiLink& link, const CancelToken& cancel, int timeoutMs)
        : m_link(link), m_cancel(cancel), m_timeout(timeoutMs) {}

    bool Send(const std::vector<uint8_t>& m) {
        if (m_link.Send(m, m_error)) return true;
        m_failed = true;
        return false;
    }

    // The value a parameter request brings back as a parameter change of the same number.
    Got Request(const yamaha::ParameterNumber& number, size_t size, std::vector<uint8_t>& value) {
        if (!Send(yamaha::EncodeObjectRequest(m_link.Device(), number))) return Got::Failed;
        std::vector<uint8_t> reply;
        const auto got = m_link.Wait(
            [&](const std::vector<uint8_t>& m) {
                yamaha::ParameterChange c;
                return yamaha::DecodeParameterChange(m, c) && c.kind == yamaha::kObjectEdit &&
                       c.device == m_link.Device() && c.number == number && c.value.size() == size;
            },
            m_timeout, reply, m_error, &m_cancel);
        if (got == CMidiLink::Await::PortFailed) {
            m_failed = true;
            return Got::Failed;
        }
        if (got != CMidiLink::Await::Got) return Got::None;
        yamaha::ParameterChange change;
        yamaha::DecodeParameterChange(reply, change);
        value = change.value;
        return Got::Value;
    }

    Got Read(const SampleParameter& p, int& value) {
        std::vector<uint8_t> bytes;
        const Got got = Request(p.number, p.size, bytes);
        if (got == Got::Value) value = int(yamaha::ValueFromBytes(bytes, p.isSigned));
        return got;
    }

    bool Write(const SampleParameter& p, int value) {
        return Send(yamaha::EncodeObjectEdit(m_link.Device(), p.number, yamaha::ValueBytes(value, p.size)));
    }

    // Selects the sample and asks for its name: the answer shows that this sample, and no other, is
    // selected. The padding of short names is not documented: spaces first, then zeros.
    Got Select(const std::string& name) {
        for (char pad : {' ', '\0'}) {
            std::string padded;
            yamaha::ObjectName(name, pad, padded);
            if (!Send(yamaha::EncodeObjectSelect(m_link.Device(), padded, yamaha::kTypeSample)))
                return Got::Failed;
            std::vector<uint8_t> answer;
            const Got got = Request(kNameParameter, yamaha::kNameLength, answer);
            if (got == Got::Failed) return got;
            if (got == Got::Value && std::string(answer.begin(), answer.end()) == padded) return Got::Value;
            if (m_cancel.IsCancelled()) return Got::None;
        }
        return Got::None;
    }

    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }

  private:
    CMidiLink& m_link;
    const CancelToken& m_cancel;
    int m_timeout;
    bool m_failed = false;
    std::string m_error;
};

// Why this sample cannot be edited as asked, before anything goes out; empty when it can.
std::string CheckWanted(const RangeWanted& w, const std::map<std::string, int>& names,
                        const std::map<std::string, std::string>& refusedNames,
                        const SampleParameterLayout& layout) {
    std::string padded;
    if (auto it = refusedNames.find(RangeNameKey(w.name)); it != refusedNames.end()) return it->second;
    if (names.at(RangeNameKey(w.name)) > 1)
        return "its name is not unique in the list (the name is what selects the sample)";
    if (!yamaha::ObjectName(w.name, ' ', padded))
        return "its name holds characters the sampler does not take in names, or is longer than 16";
    if (w.low < 0 || w.high > 127 || w.low > w.high)
        return "the key range is not within 0 to 127, low to high";
    if (w.root < layout.originalKey.min || w.root > layout.originalKey.max)
        return "the root key is not 0 to 127";
    if (w.fine < layout.fineTune.min || w.fine > layout.fineTune.max)
        return "the fine tune " + std::to_string(w.fine) + " is beyond the sampler's -63 to +63 steps";
    return {};
}

} // namespace

std::string RangeNameKey(const std::string& name) {
    return AsciiLower(name.substr(0, yamaha::kNameLength));
}

const char* RangeOutcomeKey(RangeOutcome outcome) {
    switch (outcome) {
    case RangeOutcome::ReadBack:
        return "read-back";
    case RangeOutcome::NoAnswer:
        return "no-answer";
    case RangeOutcome::Refused:
        return "refused";
    case RangeOutcome::NotDocumented:
        return "not-documented";
    }
    return "refused";
}

RangeEditResult SetSampleRanges(CMidiLink& link, MidiSamplerModel model,
                                const std::vector<RangeWanted>& samples, const CancelToken& cancel,
                                int replyTimeoutMs, const std::map<std::string, std::string>& refusedNames) {
    RangeEditResult result;
    const SampleParameterLayout* layout = SampleLayout(model);
    if (layout == nullptr) {
        for (const auto& w : samples) {
            RangeReport r;
            r.wanted = w;
            r.outcome = RangeOutcome::NotDocumented;
            r.reason = std::string("the ") + MidiModelName(model) +
                       "'s object-edit parameter numbers are not documented, so nothing was sent";
            result.samples.push_back(r);
        }
        return result;
    }
    std::map<std::string, int> names;
    for (const auto& w : samples)
        ++names[RangeNameKey(w.name)];

    EditSession session(link, cancel, replyTimeoutMs);
    for (const auto& w : samples) {
        if (cancel.IsCancelled()) {
            result.cancelled = true;
            break;
        }
        RangeReport r;
        r.wanted = w;
        r.reason = CheckWanted(w, names, refusedNames, *layout);
        if (!r.reason.empty()) {
            result.samples.push_back(r);
            continue;
        }
        const Got selected = session.Select(w.name);
        if (selected == Got::Failed || cancel.IsCancelled()) break;
        if (selected == Got::None) {
            r.reason = "the sampler did not confirm that it holds a sample named \"" + w.name +
                       "\" (no answer to the name request), so nothing was changed";
            result.samples.push_back(r);
            continue;
        }
        // Each step keeps low <= high. With the present ends known (and neither following the original
        // key) two writes do; otherwise high goes to 127 first, which no low can cross.
        int low = 0, high = 0;
        const bool known = session.Read(layout->keyLow, low) == Got::Value &&
                           session.Read(layout->keyHigh, high) == Got::Value && low >= 0 && high <= 127;
        if (session.Failed()) break;
        bool sent = true;
        if (!known)
            sent = session.Write(layout->keyHigh, 127) && session.Write(layout->keyLow, w.low) &&
                   session.Write(layout->keyHigh, w.high);
        else if (w.low > high)
            sent = session.Write(layout->keyHigh, w.high) && session.Write(layout->keyLow, w.low);
        else
            sent = session.Write(layout->keyLow, w.low) && session.Write(layout->keyHigh, w.high);
        sent = sent && session.Write(layout->originalKey, w.root) && session.Write(layout->fineTune, w.fine);
        if (!sent) break;

        const SampleParameter* params[4] = {&layout->keyLow, &layout->keyHigh, &layout->originalKey,
                                            &layout->fineTune};
        const int wanted[4] = {w.low, w.high, w.root, w.fine};
        bool missing = false;
        std::string differ;
        for (int i = 0; i < 4; ++i) {
            const Got got = session.Read(*params[i], r.value[i]);
            if (got == Got::Failed) break;
            r.got[i] = got == Got::Value;
            missing = missing || !r.got[i];
            if (r.got[i] && r.value[i] != wanted[i])
                differ += std::string(differ.empty() ? "" : ", ") + params[i]->name + " " +
                          std::to_string(r.value[i]) + " (asked " + std::to_string(wanted[i]) + ")";
        }
        if (session.Failed()) break;
        if (!differ.empty()) {
            r.outcome = RangeOutcome::Refused;
            r.reason = "the sampler holds " + differ;
        } else if (missing) {
            r.outcome = RangeOutcome::NoAnswer;
            r.reason = "the sampler did not answer every parameter request";
        } else {
            r.outcome = RangeOutcome::ReadBack;
        }
        result.samples.push_back(r);
    }
    if (session.Failed()) result.portError = session.Error();
    if (cancel.IsCancelled()) result.cancelled = true;
    result.notes = link.TakeNotes();
    return result;
}
