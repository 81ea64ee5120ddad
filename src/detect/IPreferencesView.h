#pragma once

#include <string>

// Whom the search shows as the sampler: none yet, the remembered one not verified in this run, or the
// model just found.
enum class SamplerShown { None, NotVerified, Detected };

// What the sampler search shows on the Preferences page: state only; the page (or the CLI) words it.
class IPreferencesView {
  public:
    virtual ~IPreferencesView() = default;

    // The model label; `modelName` is the long name ("Yamaha A4000") when `shown` is Detected.
    virtual void ShowSampler(SamplerShown shown, const std::string& modelName) = 0;
    // The remembered detection as stored ("Yamaha A4000\nSCSI: 2:0:5:0 Time: ..."); "": none.
    virtual void ShowLastDetection(const std::string& detection) = 0;
    // A sampler is remembered: the search button verifies it first.
    virtual void ShowVerifyFirst() = 0;
    virtual void SetDetectedIcon(bool detected) = 0;
    // The model found (SamplerModels' number): its hints, picture and the fix check box name it.
    virtual void ShowModel(int model) = 0;
    // The progress bar: range 0..max, position, one step of the bar's default step (10).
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
    void ShowSampler(SamplerShown, const std::string&) override {}
    void ShowLastDetection(const std::string&) override {}
    void ShowVerifyFirst() override {}
    void SetDetectedIcon(bool) override {}
    void ShowModel(int) override {}
    void SetProgressRange(int) override {}
    void SetProgressPos(int) override {}
    void StepProgress() override {}
    void RedrawNow() override {}
    void AllowPageSwitch(bool) override {}
};
