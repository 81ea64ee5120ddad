#pragma once

#include <string>

// What the sampler search shows on the Preferences page. The core composes every text;
// the page (or the CLI) only shows it. Control numbers are those of the page's dialog.
class IPreferencesView {
  public:
    virtual ~IPreferencesView() = default;

    virtual void SetModelLabel(const std::string& text) = 0; // 1006: "No Sampler", "Not Verified", the model
    virtual void SetDetectionLabel(const std::string& text) = 0; // 1007: "Last Successful Detection: " + text
    virtual void SetSearchCaption(const std::string& text) = 0;  // 1002
    virtual void SetDetectedIcon(bool detected) = 0;             // 1008: icon 136 (true) or 135 (false)
    // 1009, 1010 and the group box 1011.
    virtual void SetModelHints(const std::string& xp, const std::string& vista, const std::string& group) = 0;
    virtual void SetModelPicture(bool largeModel) = 0;       // 1012: bitmap 137 (true) or 134 (false)
    virtual void SetFixCaption(const std::string& text) = 0; // check box 1005
    // Progress bar 1001: range 0..max, position, one step of the control's default step (10).
    virtual void SetProgressRange(int max) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void StepProgress() = 0;
    // Show the page's new state now, between two INQUIRYs of the search.
    virtual void RedrawNow() = 0;
    // The tab control's page-switching flag (m_bAllowSwitch).
    virtual void AllowPageSwitch(bool allow) = 0;
};

// A view that shows nothing, for hosts without a Preferences page.
class CNullPreferencesView : public IPreferencesView {
  public:
    void SetModelLabel(const std::string&) override {}
    void SetDetectionLabel(const std::string&) override {}
    void SetSearchCaption(const std::string&) override {}
    void SetDetectedIcon(bool) override {}
    void SetModelHints(const std::string&, const std::string&, const std::string&) override {}
    void SetModelPicture(bool) override {}
    void SetFixCaption(const std::string&) override {}
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void StepProgress() override {}
    void RedrawNow() override {}
    void AllowPageSwitch(bool) override {}
};
