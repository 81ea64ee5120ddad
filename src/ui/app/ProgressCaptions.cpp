#include "ui/app/ProgressCaptions.h"

#include <cstdio>

QString RateCaption(const OperationProgress& progress) {
    if (progress.bytesPerSecond <= 0.0) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.0f KB/s", progress.bytesPerSecond / 1024.0);
    return QString::fromLatin1(text);
}

QString TimeLeftCaption(const OperationProgress& progress) {
    const std::string clock = TimeLeftClock(progress);
    return clock.empty() ? QString() : QString::fromStdString(clock) + QStringLiteral(" left");
}
