#pragma once

#include <QIcon>
#include <QLabel>
#include <QSize>
#include <QString>

// The pictures of the Preferences page. Each label keeps the resource it shows in the property
// "resource", so tests and screenshots can tell which one is up.
inline constexpr const char* kRedIcon = ":/icons/state-red.svg";
inline constexpr const char* kGreenIcon = ":/icons/state-green.svg";
inline constexpr const char* kSmallModelPicture = ":/images/bulk-protect-a3000.svg";
inline constexpr const char* kLargeModelPicture = ":/images/bulk-protect-a5000.svg";
inline constexpr int kStateIconSize = 32;
inline const QSize kModelPictureSize(350, 52);

inline void SetPicture(QLabel* label, const char* resource, QSize size) {
    label->setPixmap(QIcon(QString::fromUtf8(resource)).pixmap(size));
    label->setProperty("resource", QString::fromUtf8(resource));
}
