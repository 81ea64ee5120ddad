#pragma once

#include <QUrl>

// Opens web pages, mails and files with the desktop's handler (tests give their own).
class IDesktopOpener {
  public:
    virtual ~IDesktopOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

class CQtDesktopOpener : public IDesktopOpener {
  public:
    bool Open(const QUrl& url) override;
};
