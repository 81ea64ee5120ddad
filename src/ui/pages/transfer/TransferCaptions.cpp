#include "ui/pages/transfer/TransferCaptions.h"

#include <cstdio>

#include "samples/NoteNames.h"

std::string TransferCaption(const ListCounts& counts) {
    char text[160];
    std::snprintf(text, sizeof text, "Transfer %d Sample(s) = %.2f MB to Device - %d Invalid Sample(s)",
                  counts.valid, counts.kBytes * 0.001, counts.invalid);
    return text;
}

std::string EraseRowCaption(int row) {
    return row < 0 ? std::string("Erase Sample") : "Erase Nr: " + FormatInt(row + 1);
}

std::string KeyHintText(KeyHint hint) {
    return hint == KeyHint::RowKeys ? "F2 = Play/Stop\tF3 = Erase\nF4 = AutoTune" : "";
}

std::string PacketCaption(int packet, int count) {
    return "Packet: " + FormatInt(packet) + "/" + FormatInt(count);
}

std::string TotalCaption(int done, int total) {
    return "Total: " + FormatInt(done) + "/" + FormatInt(total);
}

std::string RenumberCaption(int startNote) {
    return "Renumber - Start Note: " + NoteName(startNote);
}

std::string ResetAllCaption(int note) {
    return "Reset All - Initial Note: " + NoteName(note);
}

const char* SortButtonCaption(SortKey key) {
    switch (key) {
    case SortKey::Name:
        return "Sort Samples:\nby Name";
    case SortKey::Root:
        return "Sort Samples:\nby Root Note";
    case SortKey::InvalidReverse:
        return "Sort Samples:\nInvalid first";
    }
    return "";
}

const char* FineToolTip() {
    return "Fine tune in cents that the sampler applies when it plays the sample: positive raises the "
           "pitch, as auto-tune sets it and as SFZ tune and AIFF detune store it (Kn: the same in the "
           "sampler's steps of 150/128 cent). A WAV smpl chunk says how far the sample lies above its root "
           "key instead: a sample 30 cents sharp of A3 shows -30.00.";
}

const char* KeyToolTip() {
    return "The root key's note name as Yamaha samplers name it: key 60 is C3. SFZ files, SoundFonts and "
           "many other programs call key 60 C4 (an SFZ's c4 is this list's C3).";
}
