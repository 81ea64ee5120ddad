#pragma once

#include <memory>
#include <string>

#include "samples/ISoundPlayer.h"

class QSoundEffect;

// The preview player on Qt Multimedia: one sample at a time. On a machine without an audio output it
// plays nothing; HasOutput tells the page so.
class CQtSoundPlayer : public ISoundPlayer {
  public:
    CQtSoundPlayer();
    ~CQtSoundPlayer() override;

    void Play(const std::string& path) override;
    void Stop() override;
    bool IsPlaying() override;
    bool HasOutput() override;

  private:
    std::unique_ptr<QSoundEffect> m_pEffect;
};
