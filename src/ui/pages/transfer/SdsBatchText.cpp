#include "ui/pages/transfer/SdsBatchText.h"

#include <cmath>

#include <QStringList>

QString SdsSamplerWhere(const MidiSamplerChoice& sampler) {
    return QString("the Yamaha %1 on MIDI port %2")
        .arg(QString::fromLatin1(MidiModelName(sampler.model)), QString::fromStdString(sampler.port));
}

QString DurationText(double seconds) {
    const long long s = std::llround(seconds);
    if (s >= 60) return QString("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QString("%1 s").arg(s);
}

QString SdsConfirmQuestion(const MidiSamplerChoice& sampler, int first, int count, double closedSeconds,
                           double openSeconds) {
    const QString numbers = count == 1 ? QString("number %1").arg(first)
                                       : QString("numbers %1 to %2").arg(first).arg(first + count - 1);
    return QString("Send %1 sample(s) by MIDI Sample Dump to %2, as %3?\n\n"
                   "At MIDI speed this takes about %4 (about %5 if the sampler does not answer).\n"
                   "The Sample Dump Standard cannot read what the sampler holds: samples it holds under "
                   "these numbers are replaced.")
        .arg(count)
        .arg(SdsSamplerWhere(sampler), numbers, DurationText(closedSeconds), DurationText(openSeconds));
}

QString SdsBatchReport(const QString& where, const std::vector<SdsSampleSent>& sent, bool& unconfirmed) {
    unconfirmed = false;
    if (sent.empty()) return {};
    QStringList lines;
    lines << "Sent by MIDI Sample Dump to " + where + ":";
    for (const SdsSampleSent& s : sent) {
        QString line = QString("%1 %2: ").arg(s.sample.number).arg(QString::fromStdString(s.sample.name));
        if (s.handshake) {
            line += QString("every packet acknowledged (%1 packets").arg(s.packets);
            line += s.resent > 0 ? QString(", %1 sent again)").arg(s.resent) : QString(")");
        } else {
            line += "open loop: the sampler did not answer, so nothing confirms it arrived";
            unconfirmed = true;
        }
        lines << line;
    }
    return lines.join('\n');
}
