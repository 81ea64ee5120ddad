#pragma once

#include <QList>
#include <QUrl>

// Opens web pages, mails and files with the desktop's handler; tests record instead.
class IDesktopOpener {
public:
    virtual ~IDesktopOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

class CQtDesktopOpener : public IDesktopOpener {
public:
    bool Open(const QUrl& url) override;
};

class CRecordingDesktopOpener : public IDesktopOpener {
public:
    bool Open(const QUrl& url) override {
        m_opened.append(url);
        return m_bResult;
    }
    QList<QUrl> m_opened;
    bool m_bResult = true;
};
