#pragma once

#include <QString>

class ISettingsStore;

// The two addresses the program links to, kept as settings (section "Links") so they can be changed
// without a new build. The defaults live here and nowhere else.
inline constexpr const char* kLinksSection = "Links";
inline constexpr const char* kDonationUrlKey = "DonationUrl";
inline constexpr const char* kFeedbackAddressKey = "FeedbackAddress";
inline constexpr const char* kDefaultDonationUrl = "https://kestrova.org/donate";
inline constexpr const char* kDefaultFeedbackAddress = "feedback@kestrova.org";

// The stored value when it is a usable web address (http or https with a host), else the default.
QString DonationUrl(const ISettingsStore& settings);
// The stored value when it is a plain mail address (no blanks, no characters that would change the
// mail link), else the default.
QString FeedbackAddress(const ISettingsStore& settings);

// "mailto:" + address + "?subject=Kestrova Feedback Version : " + the version, blanks as they are.
QString FeedbackMailLink(const QString& address);
