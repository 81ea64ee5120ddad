#pragma once

#include <QDialog>

// "&?" / "Version Inf&o": the program icon and its version.
class CVersionDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CVersionDialog(QWidget* parent = nullptr);
    ~CVersionDialog() override;

    QString m_strVersion;
};
