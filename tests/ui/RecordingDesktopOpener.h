#pragma once

#include <QList>

#include "ui/app/DesktopOpener.h"

// Records the addresses instead of opening them.
class CRecordingDesktopOpener : public IDesktopOpener {
  public:
    bool Open(const QUrl& url) override {
        m_opened.append(url);
        return m_bResult;
    }
    QList<QUrl> m_opened;
    bool m_bResult = true;
};
