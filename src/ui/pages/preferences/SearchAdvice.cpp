/*
 * Turns the result of a device scan into text for the user. DeviceLines formats the port's records
 * and caps their number. FailedSearchAdvice joins two parts: PortAdvice chooses one message from
 * the state of the port, and SetupLines adds the findings that are not Ok. Nothing is kept between
 * calls; each text is built from the port and report passed in.
 */
#include "ui/pages/preferences/SearchAdvice.h"

#include "scsi/CScsiPort.h"
#include "scsi/SetupCheck.h"

namespace {

// simplified() trims the ends and collapses inner blanks, so a vendor made of spaces counts as
// empty and the model then stands without a leading blank.
QString Identification(const ScsiDeviceInfo& info) {
    QString text = QString::fromStdString(info.vendor).simplified();
    const QString model = QString::fromStdString(info.model).simplified();
    if (!model.isEmpty()) text += (text.isEmpty() ? "" : " ") + model;
    return text.isEmpty() ? QStringLiteral("(no name)") : text;
}

QString Address(const ScsiDeviceInfo& info) {
    return QString("%1:%2:%3:%4").arg(info.adapter).arg(info.path).arg(info.target).arg(info.lun);
}

QString DiscoveryError(const CScsiPort& port) {
    return QString::fromStdString(port.Driver().DiscoveryError());
}

QString DeviceLine(const ScsiDeviceInfo& info) {
    QString line =
        Address(info) + "  " + Identification(info) + "  [" + QString::fromStdString(info.node) + "]  ";
    if (info.accessible)
        line += QStringLiteral("you may open it");
    else
        line += QString::fromStdString(info.accessError);
    return line;
}

// Compares adapter, target and LUN; the path takes no part. Without a current device nothing
// matches, whatever the ids hold.
bool IsCurrentDevice(const CScsiPort& port, const ScsiDeviceInfo& info) {
    return !port.HasNoCurrentDevice() && info.adapter == port.m_haId && info.target == port.m_target &&
           info.lun == port.m_lun;
}

// A null report and one with only Ok findings both give an empty string, so the heading never
// stands without lines below it.
QString SetupLines(const SetupReport* setup) {
    if (setup == nullptr) return {};
    QStringList lines;
    for (const auto& finding : setup->findings) {
        if (finding.level != SetupFindingLevel::Ok)
            lines << "\u2022 " + QString::fromStdString(finding.text).trimmed();
    }
    if (lines.isEmpty()) return {};
    return "\n\nSetup check (kestrova-cli doctor prints the same):\n" + lines.join("\n");
}

// The order decides the message: no devices at all, then devices that could not be opened, then
// devices that all opened without a sampler answering. One locked device is enough for the second
// message, since the sampler may be that device.
QString PortAdvice(const CScsiPort* port) {
    if (port == nullptr || port->Devices().empty()) {
        QString why = port ? DiscoveryError(*port) : QString();
        if (!why.isEmpty()) why = " (" + why + ")";
        return "No SCSI adapter with devices was found" + why +
               ". Connect the sampler to a SCSI adapter, switch it on, then search again.";
    }
    QStringList locked;
    for (const auto& record : port->Devices()) {
        if (!record.info.accessible) locked << QString::fromStdString(record.info.accessError);
    }
    if (!locked.isEmpty()) {
        return "No sampler answered, and some devices could not be opened: " + locked.join("; ") +
               ". Then search again.";
    }
    return QStringLiteral("No Yamaha A3000/A4000/A5000 answered. Switch the sampler on, check its SCSI ID, "
                          "cable and termination, then search again.");
}

} // namespace

QStringList DeviceLines(const CScsiPort& port, int maxLines) {
    QStringList lines;
    const auto& devices = port.Devices();
    const bool cut = maxLines > 0 && int(devices.size()) > maxLines;
    // The last line is kept for the count: with 10 devices and maxLines 8, seven are shown and the
    // eighth line says 3 more. A maxLines of 0 or less means no limit.
    const int shown = cut ? maxLines - 1 : int(devices.size());
    for (int i = 0; i < shown; ++i)
        lines << DeviceLine(devices[i].info);
    if (cut) {
        // The page asks to check that the sampler is listed: the device found stays among the lines shown.
        for (int i = shown; i < int(devices.size()); ++i) {
            if (!lines.isEmpty() && IsCurrentDevice(port, devices[i].info)) {
                // One line replaces another, so the count below stays right. With maxLines 1 there
                // is no device line to replace.
                lines.back() = DeviceLine(devices[i].info);
                break;
            }
        }
        lines << QString("... and %1 more: the device listing has them all.").arg(devices.size() - shown);
    }
    if (lines.isEmpty()) {
        const QString why = DiscoveryError(port);
        lines << (why.isEmpty() ? QStringLiteral("No SCSI generic devices found.") : why);
    }
    return lines;
}

QString FailedSearchAdvice(const CScsiPort* port, const SetupReport* setup) {
    return PortAdvice(port) + SetupLines(setup);
}

QString VanishedSamplerAdvice() {
    return QStringLiteral("The sampler stopped answering. Check that it is switched on and connected, then "
                          "press Verify.");
}
