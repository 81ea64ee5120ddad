#pragma once

#include <string>

#include "detect/IPreferencesView.h"

// Keeps what the page would show.
class RecordingPreferencesView : public IPreferencesView {
  public:
    SamplerShown shown = SamplerShown::None;
    bool shownOnce = false;
    std::string modelName;
    std::string detection = "<never shown>";
    bool verifyFirst = false;
    int icon = 0;  // 0 never set, 1 red, 2 green
    int model = 0; // the model whose hints, picture and fix check box show; 0 none
    // Starts false, so true proves that a call allowed the switch.
    bool allowSwitch = false;
    int redraws = 0;
    // StepProgress raises steps and leaves progressPos alone, which holds the last position set
    // explicitly.
    int progressMax = 0, progressPos = 0, steps = 0;

    void ShowSampler(SamplerShown s, const std::string& name) override {
        shown = s;
        shownOnce = true;
        modelName = name;
    }
    void ShowLastDetection(const std::string& text) override { detection = text; }
    void ShowVerifyFirst() override { verifyFirst = true; }
    void SetDetectedIcon(bool detected) override { icon = detected ? 2 : 1; }
    void ShowModel(int m) override { model = m; }
    void SetProgressRange(int max) override { progressMax = max; }
    void SetProgressPos(int pos) override { progressPos = pos; }
    void StepProgress() override { ++steps; }
    void RedrawNow() override { ++redraws; }
    void AllowPageSwitch(bool allow) override { allowSwitch = allow; }
};
