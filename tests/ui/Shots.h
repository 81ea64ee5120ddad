#pragma once

#include <functional>
#include <vector>

#include <QString>

class QWidget;

// One screenshot of kestrova-shots: a name on the command line, and the function that builds the
// window state and saves the picture into the given file. Files shots_*.cpp register more shots with
// a static ShotRegistrar; the helper and scripts/screenshots.sh pick them up without changes.
struct Shot {
    QString name;
    std::function<bool(const QString& file)> take;
};

std::vector<Shot>& Shots();

struct ShotRegistrar {
    explicit ShotRegistrar(Shot shot) { Shots().push_back(std::move(shot)); }
};

// Lets pending paints and queued calls run, then saves what the widget shows.
bool SaveGrab(QWidget* widget, const QString& file);
// Runs the event loop until done() or a few seconds passed.
bool WaitFor(const std::function<bool()>& done);
