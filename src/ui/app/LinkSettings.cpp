/*
 * Reads a link setting, trims it and checks its form; a value that fails the check gives way to
 * the built-in default, so an empty or malformed setting does not reach the caller.
 */
#include "ui/app/LinkSettings.h"

#include <QRegularExpression>
#include <QUrl>

#include "settings/ISettingsStore.h"
#include "ui/app/CKestrovaApp.h"

namespace {

QString Stored(const ISettingsStore& settings, const char* key, const char* fallback) {
    return QString::fromStdString(settings.GetProfileString(kLinksSection, key, fallback, 256)).trimmed();
}

} // namespace

QString DonationUrl(const ISettingsStore& settings) {
    QString text = Stored(settings, kDonationUrlKey, kDefaultDonationUrl);
    const QUrl url(text, QUrl::StrictMode);
    // A value such as kestrova.org/donate has no scheme and so falls back to the default.
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty())
        return text;
    return QString::fromUtf8(kDefaultDonationUrl);
}

QString FeedbackAddress(const ISettingsStore& settings) {
    QString text = Stored(settings, kFeedbackAddressKey, kDefaultFeedbackAddress);
    // Built on the first call and kept for later ones.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    if (plain.match(text).hasMatch()) return text;
    return QString::fromUtf8(kDefaultFeedbackAddress);
}

QString FeedbackMailLink(const QString& address) {
    return "mailto:" + address + "?subject=Kestrova Feedback Version : " + QString::fromUtf8(kVersionText);
}
