#pragma once

class ISettingsStore;

// "Pause between packets": milliseconds the host waits after each Data Packet before it fetches the
// reply. 10 is the timing the A-series has always been driven with; 0 sends the next packet as soon as
// the sampler has answered.
inline constexpr int kPacketPauseDefault = 10;
inline constexpr int kPacketPauseMax = 1000;
inline constexpr const char* kPacketPauseKey = "PacketPause";

// The stored pause; anything that is not a number from 0 to 1000 gives the default.
int ReadPacketPause(const ISettingsStore& settings);
void WritePacketPause(ISettingsStore& settings, int milliseconds);
