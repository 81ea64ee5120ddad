/*
 * Keeps the packet pause within range both ways: a write clamps 5000 to 1000, whereas a stored
 * 5000 is read as the default 10.
 */
#include "settings/PacketPauseSetting.h"

#include <algorithm>

#include "settings/ISettingsStore.h"

int ReadPacketPause(const ISettingsStore& settings) {
    const int value = settings.GetProfileInt(kSettingsSection, kPacketPauseKey, kPacketPauseDefault);
    return value < 0 || value > kPacketPauseMax ? kPacketPauseDefault : value;
}

void WritePacketPause(ISettingsStore& settings, int milliseconds) {
    settings.WriteProfileInt(kSettingsSection, kPacketPauseKey, std::clamp(milliseconds, 0, kPacketPauseMax));
}
