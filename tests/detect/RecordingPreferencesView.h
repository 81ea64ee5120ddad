/*
 * Stores the latest value from each setter in a public field, so a test can drive the view and
 * then read what was shown; steps and redraws count calls instead.
 */
#pragma once

#include <string>

#include "detect/IPreferencesView.h"

// Keeps what the page would show.
class RecordingPreferencesView : public IPreferencesView {
  public:
    std::string model, detection, caption = "Search SCSI for Yamaha A3000/A4000/A5000 Sampler", xp, vista,
                                  group, fix;
    int icon = 0; // 0 never set, 135 red, 136 green
    // 0 never set, 134 small, 137 large.
    int picture = 0;
    // Starts false, so true proves that a call allowed the switch.
    bool allowSwitch = false;
    int redraws = 0;
    // StepProgress raises steps and leaves progressPos alone, which holds the last position set
    // explicitly.
    int progressMax = 0, progressPos = 0, steps = 0;

    void SetModelLabel(const std::string& text) override { model = text; }
    void SetDetectionLabel(const std::string& text) override { detection = text; }
    void SetSearchCaption(const std::string& text) override { caption = text; }
    void SetDetectedIcon(bool detected) override { icon = detected ? 136 : 135; }
    void SetModelHints(const std::string& x, const std::string& v, const std::string& g) override {
        xp = x;
        vista = v;
        group = g;
    }
    void SetModelPicture(bool large) override { picture = large ? 137 : 134; }
    void SetFixCaption(const std::string& text) override { fix = text; }
    void SetProgressRange(int max) override { progressMax = max; }
    void SetProgressPos(int pos) override { progressPos = pos; }
    void StepProgress() override { ++steps; }
    void RedrawNow() override { ++redraws; }
    void AllowPageSwitch(bool allow) override { allowSwitch = allow; }
};
