#pragma once

#include <QColor>

// The colour t of the way from a to b (0: a, 1: b), for shades that follow the palette.
inline QColor ColorMix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}
