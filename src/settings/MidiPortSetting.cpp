#include "settings/MidiPortSetting.h"

#include <algorithm>

#include "settings/ISettingsStore.h"

MidiPortChoice ReadMidiPortChoice(const ISettingsStore& settings) {
    MidiPortChoice choice;
    choice.port = settings.GetProfileString(kSettingsSection, kMidiPortKey, "", kMidiPortIdMax);
    const bool printable = std::all_of(choice.port.begin(), choice.port.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    });
    if (!printable) choice.port.clear();
    const int device = settings.GetProfileInt(kSettingsSection, kMidiDeviceKey, 0);
    choice.device = device < 0 || device > kMidiDeviceMax ? 0 : device;
    return choice;
}

void WriteMidiPortChoice(ISettingsStore& settings, const MidiPortChoice& choice) {
    settings.WriteProfileString(kSettingsSection, kMidiPortKey,
                                choice.port.size() > kMidiPortIdMax ? std::string() : choice.port);
    settings.WriteProfileInt(kSettingsSection, kMidiDeviceKey, std::clamp(choice.device, 0, kMidiDeviceMax));
}
