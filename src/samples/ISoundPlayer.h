#pragma once

#include <string>

// The preview player: starts a WAV file asynchronously, stops it, tells whether it still plays.
class ISoundPlayer {
  public:
    virtual ~ISoundPlayer() = default;
    virtual void Play(const std::string& path) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // false: there is no audio output device, so Play is not heard.
    virtual bool HasOutput() { return true; }
};
