#include "ui/pages/transfer/RangeStepText.h"

#include <QStringList>

#include "midi/SamplerIdentity.h"

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Why the step set nothing (or not all), in the page's words; empty when every sample was read back.
QString EndText(const RangeStepResult& step, const std::string& model) {
    switch (step.end) {
    case RangeStepEnd::Completed:
        return {};
    case RangeStepEnd::NotAllReadBack:
        return "Not every sample's key range was set and read back.";
    case RangeStepEnd::NotDocumented:
        return RangeAvailabilityText(RangeAvailability::NotDocumented, model);
    case RangeStepEnd::MemoryUnread:
        return "What the sampler holds could not be read, so no name was used: " + Q(step.error) + ".";
    case RangeStepEnd::NoPort:
        return "Nothing was set: the sampler does not take MIDI over SCSI. Choose its MIDI port on the "
               "Preferences page and transfer again.";
    case RangeStepEnd::PortUnusable:
        return "Nothing was set: " + Q(step.error) + ".";
    case RangeStepEnd::OtherModel:
        return "Nothing was set: the sampler on MIDI port " + Q(step.port.id) + " is an " +
               MidiModelName(step.identity.model) + ", the one on SCSI an " + Q(model) +
               ". Is the MIDI cable on another sampler?";
    case RangeStepEnd::PortFailed:
        return "The MIDI port failed: " + Q(step.error) + ". The samples not listed were not touched.";
    case RangeStepEnd::Cancelled:
        return "Cancelled: the samples not listed were not touched.";
    }
    return {};
}

QString SampleLine(const RangeReport& r) {
    QString line =
        QString("%1 %2: %3").arg(r.wanted.number).arg(Q(r.wanted.name), RangeOutcomeWords(r.outcome));
    if (r.outcome == RangeOutcome::ReadBack)
        line += QString(" (keys %1 to %2, root %3, fine %4)")
                    .arg(r.value[0])
                    .arg(r.value[1])
                    .arg(r.value[2])
                    .arg(r.value[3]);
    else if (!r.reason.empty())
        line += " (" + Q(r.reason) + ")";
    return line;
}

} // namespace

QString RangeAvailabilityText(RangeAvailability availability, const std::string& model) {
    switch (availability) {
    case RangeAvailability::Available:
        return {};
    case RangeAvailability::NoSampler:
        return "Key ranges: search for the sampler on the Preferences page first.";
    case RangeAvailability::NotDocumented:
        return "Key ranges: the " + Q(model) +
               "'s MIDI numbers for them are not documented, so nothing is "
               "sent to set them.";
    case RangeAvailability::NeedsPort:
        return "Key ranges: the sampler takes no MIDI over SCSI; choose its MIDI port on the Preferences "
               "page.";
    }
    return {};
}

QString RangeOutcomeWords(RangeOutcome outcome) {
    switch (outcome) {
    case RangeOutcome::ReadBack:
        return "ranges set and read back";
    case RangeOutcome::NoAnswer:
        return "set, not confirmed (no answer)";
    case RangeOutcome::Refused:
        return "refused";
    case RangeOutcome::NotDocumented:
        return "not documented";
    }
    return {};
}

QString RangeStepSummary(const RangeStepResult& step, const std::string& model) {
    int readBack = 0;
    for (const auto& r : step.edits.samples)
        readBack += r.outcome == RangeOutcome::ReadBack ? 1 : 0;
    if (step.end == RangeStepEnd::Completed)
        return QString("Key ranges of %1 sample(s) set and read back.").arg(readBack);
    if (step.end == RangeStepEnd::NotDocumented)
        return RangeAvailabilityText(RangeAvailability::NotDocumented, model);
    if (step.edits.samples.empty()) {
        QString end = EndText(step, model);
        if (!end.isEmpty()) end[0] = end[0].toLower();
        return "Key ranges: " + end;
    }
    return QString("Key ranges: %1 of %2 sample(s) set and read back.").arg(readBack).arg(step.wanted);
}

QString RangeStepReport(const RangeStepResult& step, const std::string& model) {
    QStringList lines;
    if (step.transport == RangeTransport::Smdi)
        lines << "Key ranges went over SCSI (the sampler takes MIDI there).";
    else if (step.transport == RangeTransport::Midi)
        lines << "Key ranges went over MIDI port " + Q(step.port.id) + " (" + Q(step.port.name) + ").";
    if (const QString end = EndText(step, model); !end.isEmpty()) lines << end;
    if (!step.edits.samples.empty()) lines << QString();
    for (const auto& r : step.edits.samples)
        lines << SampleLine(r);
    for (const auto& note : step.edits.notes)
        lines << "Note: " + Q(note);
    return lines.join('\n');
}
