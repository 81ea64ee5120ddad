/*
 * Hands a URL to QDesktopServices::openUrl and returns its result.
 */
#include "ui/app/DesktopOpener.h"

#include <QDesktopServices>

bool CQtDesktopOpener::Open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
