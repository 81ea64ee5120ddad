#include "cli/CliMidiJson.h"

#include <cstdio>

nlohmann::ordered_json MidiPortJson(const MidiPortInfo& port) {
    return {{"id", port.id},
            {"name", port.name},
            {"node", port.node},
            {"accessible", port.accessible},
            {"error", port.accessError},
            {"emulated", port.emulated}};
}

nlohmann::ordered_json MidiPortsJson(const std::vector<MidiPortInfo>& ports) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& p : ports)
        items.push_back(MidiPortJson(p));
    return items;
}

nlohmann::ordered_json MidiIdentityJson(const MidiIdentifyResult& identity) {
    if (!identity.answered) return nullptr;
    char member[8], revision[16];
    std::snprintf(member, sizeof member, "%02X %02X", identity.reply.member[0], identity.reply.member[1]);
    std::snprintf(revision, sizeof revision, "%02X %02X %02X %02X", identity.reply.revision[0],
                  identity.reply.revision[1], identity.reply.revision[2], identity.reply.revision[3]);
    return {{"model", identity.Identified() ? MidiModelName(identity.model) : nullptr},
            {"manufacturer", identity.reply.manufacturer},
            {"family", identity.reply.family},
            {"family_number", member},
            {"revision", revision},
            {"device", identity.reply.channel}};
}

nlohmann::ordered_json MidiRangesJson(const RangeEditResult& result) {
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();
    for (const auto& r : result.samples) {
        nlohmann::ordered_json back = nullptr;
        if (r.got[0] || r.got[1] || r.got[2] || r.got[3]) {
            back = nlohmann::ordered_json::object();
            const char* keys[4] = {"low", "high", "root", "fine"};
            for (int i = 0; i < 4; ++i)
                back[keys[i]] =
                    r.got[i] ? nlohmann::ordered_json(r.value[i]) : nlohmann::ordered_json(nullptr);
        }
        samples.push_back({{"number", r.wanted.number},
                           {"name", r.wanted.name},
                           {"outcome", RangeOutcomeKey(r.outcome)},
                           {"text", RangeOutcomeText(r.outcome)},
                           {"reason", r.reason},
                           {"wanted",
                            {{"low", r.wanted.low},
                             {"high", r.wanted.high},
                             {"root", r.wanted.root},
                             {"fine", r.wanted.fine}}},
                           {"read_back", back}});
    }
    return samples;
}

std::string MidiHex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char part[4];
    for (uint8_t b : bytes) {
        std::snprintf(part, sizeof part, "%02X", b);
        text += (text.empty() ? "" : " ") + std::string(part);
    }
    return text;
}

nlohmann::ordered_json MidiSamplerJson(const MidiIdentifyResult& identity) {
    return {{"model", MidiModelName(identity.model)}, {"identity", MidiIdentityJson(identity)}};
}

const char* RangeOutcomeText(RangeOutcome outcome) {
    switch (outcome) {
    case RangeOutcome::ReadBack:
        return "ranges set and read back";
    case RangeOutcome::NoAnswer:
        return "set, not confirmed (no answer)";
    case RangeOutcome::Refused:
        return "refused";
    case RangeOutcome::NotDocumented:
        return "not documented";
    }
    return "refused";
}
