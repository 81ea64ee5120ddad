#pragma once

#include <vector>

#include <QGroupBox>

#include "midi/IMidiPorts.h"
#include "settings/MidiPortSetting.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The Preferences page's MIDI port for the sampler ("None" allowed) and its MIDI device number. The ports
// are listed by the caller (SetPorts); a chosen port that is not there now stays chosen, marked so.
class CMidiSettingsBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit CMidiSettingsBox(QWidget* parent = nullptr);

    // The ports there are now, why none were found (empty when all is well), and the choice to show.
    void SetPorts(const std::vector<MidiPortInfo>& ports, const std::string& discoveryError,
                  const MidiPortChoice& choice);
    MidiPortChoice Choice() const;
    // What the last look for the sampler on the port found, in words (empty: none yet).
    void ShowSamplerFound(const QString& text);

  signals:
    void choiceChanged(const MidiPortChoice& choice);
    void refreshClicked();
    // "Find the sampler on this port": the identity request, on the page's worker.
    void findClicked();

  private:
    void ShowHint();

    std::vector<MidiPortInfo> m_ports;
    std::string m_discoveryError;
    QComboBox* m_pPort = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QPushButton* m_pFind = nullptr;
    QLabel* m_pFound = nullptr;
    QSpinBox* m_pDevice = nullptr;
    QLabel* m_pHint = nullptr;
};
