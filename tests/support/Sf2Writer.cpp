#include "Sf2Writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "WavWriter.h"
#include "base/ByteOrder.h"

namespace kestrova::test {

namespace {

void Name(std::vector<uint8_t>& out, const std::string& name) {
    // The field starts zeroed and takes at most 19 characters, so it ends in a zero and longer
    // names are cut.
    char field[20] = {};
    std::strncpy(field, name.c_str(), sizeof field - 1);
    out.insert(out.end(), field, field + 20);
}

void Gen(std::vector<uint8_t>& out, uint16_t oper, uint16_t amount) {
    AppendLe16(out, oper);
    AppendLe16(out, amount);
}

// Chunk ids and list types, byte by byte (GCC 12 at -O3 takes a vector insert of a brace list for an
// overflow).
void PutText(std::vector<uint8_t>& out, const char* text) {
    for (; *text; ++text)
        out.push_back(uint8_t(*text));
}

// The low bound goes in the low byte, the high bound in the high byte: 36 to 72 gives 0x4824.
uint16_t Range(int lo, int hi) {
    return uint16_t((lo & 0xFF) | ((hi & 0xFF) << 8));
}

// Zero frames written after each sample's data; the start positions count them too.
constexpr uint32_t kZeroTail = 46;

} // namespace

void WriteSf2(const std::string& path, const Sf2Bank& bank) {
    std::vector<uint8_t> phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
    uint16_t bags = 0, gens = 0;
    for (const auto& p : bank.presets) {
        Name(phdr, p.name);
        AppendLe16(phdr, p.program);
        AppendLe16(phdr, p.bank);
        AppendLe16(phdr, bags);
        AppendLe32(phdr, 0);
        AppendLe32(phdr, 0);
        AppendLe32(phdr, 0);
        if (p.globalLowKey >= 0) {
            AppendLe16(pbag, gens);
            AppendLe16(pbag, 0);
            ++bags;
            Gen(pgen, 43, Range(p.globalLowKey, p.globalHighKey));
            ++gens;
        }
        for (int instrument : p.instruments) {
            AppendLe16(pbag, gens);
            AppendLe16(pbag, 0);
            ++bags;
            if (p.globalLowKey < 0 || p.lowKey != 0 || p.highKey != 127) {
                Gen(pgen, 43, Range(p.lowKey, p.highKey));
                ++gens;
            }
            if (p.fine) {
                Gen(pgen, 52, uint16_t(int16_t(p.fine)));
                ++gens;
            }
            Gen(pgen, 41, uint16_t(instrument));
            ++gens;
        }
    }
    Name(phdr, "EOP");
    AppendLe16(phdr, 0);
    AppendLe16(phdr, 0);
    AppendLe16(phdr, bags);
    phdr.resize(phdr.size() + 12, 0);
    AppendLe16(pbag, gens);
    AppendLe16(pbag, 0);
    Gen(pgen, 0, 0);

    bags = gens = 0;
    for (const auto& instrument : bank.instruments) {
        Name(inst, instrument.name);
        AppendLe16(inst, bags);
        for (const auto& z : instrument.zones) {
            AppendLe16(ibag, gens);
            AppendLe16(ibag, 0);
            ++bags;
            auto add = [&](uint16_t oper, uint16_t amount) {
                Gen(igen, oper, amount);
                ++gens;
            };
            add(43, Range(z.lowKey, z.highKey));
            if (z.lowVel != 0 || z.highVel != 127) add(44, Range(z.lowVel, z.highVel));
            if (z.loopStartOffset) add(2, uint16_t(int16_t(z.loopStartOffset)));
            if (z.loopEndOffset) add(3, uint16_t(int16_t(z.loopEndOffset)));
            if (z.coarse) add(51, uint16_t(int16_t(z.coarse)));
            if (z.fine) add(52, uint16_t(int16_t(z.fine)));
            if (z.sampleModes) add(54, uint16_t(z.sampleModes));
            if (z.overridingRoot >= 0) add(58, uint16_t(z.overridingRoot));
            for (const auto& [oper, amount] : z.more)
                add(oper, uint16_t(int16_t(amount)));
            if (z.sample >= 0) add(53, uint16_t(z.sample));
        }
    }
    Name(inst, "EOI");
    AppendLe16(inst, bags);
    AppendLe16(ibag, gens);
    AppendLe16(ibag, 0);
    Gen(igen, 0, 0);

    uint64_t at = 0;
    for (const auto& s : bank.samples) {
        const uint32_t frames = s.data.empty() ? s.frames : uint32_t(s.data.size());
        const uint32_t start = uint32_t(int64_t(at) + s.startShift);
        Name(shdr, s.name);
        AppendLe32(shdr, start);
        AppendLe32(shdr, start + frames);
        AppendLe32(shdr, start + s.loopStart);
        AppendLe32(shdr, start + s.loopEnd);
        AppendLe32(shdr, s.rate);
        shdr.push_back(s.originalPitch);
        shdr.push_back(uint8_t(s.pitchCorrection));
        AppendLe16(shdr, s.link);
        AppendLe16(shdr, s.type);
        at += frames + kZeroTail;
    }
    Name(shdr, "EOS");
    shdr.resize(shdr.size() + 26, 0);

    std::vector<uint8_t> info;
    std::vector<uint8_t> ifil;
    AppendLe16(ifil, 2);
    AppendLe16(ifil, 1);
    AppendChunk(info, "ifil", ifil);
    AppendChunk(info, "isng", {'E', 'M', 'U', '8', '0', '0', '0', 0});
    AppendChunk(info, "INAM", {'T', 'e', 's', 't', 0, 0});
    std::vector<uint8_t> pdta;
    AppendChunk(pdta, "phdr", phdr);
    AppendChunk(pdta, "pbag", pbag);
    AppendChunk(pdta, "pmod", pmod);
    AppendChunk(pdta, "pgen", pgen);
    AppendChunk(pdta, "inst", inst);
    AppendChunk(pdta, "ibag", ibag);
    AppendChunk(pdta, "imod", imod);
    AppendChunk(pdta, "igen", igen);
    AppendChunk(pdta, "shdr", shdr);

    const uint64_t smplBytes = at * 2;
    const uint64_t sm24Bytes = bank.sm24 ? at + (at & 1) : 0;
    const uint64_t sm24Chunk = bank.sm24 ? 8 + sm24Bytes : 0;
    std::vector<uint8_t> head;
    PutText(head, "RIFF");
    const uint64_t riffSize =
        4 + (8 + 4 + info.size()) + (8 + 4 + 8 + smplBytes + sm24Chunk) + (8 + 4 + pdta.size());
    AppendLe32(head, uint32_t(riffSize));
    PutText(head, "sfbkLIST");
    AppendLe32(head, uint32_t(4 + info.size()));
    PutText(head, "INFO");
    head.insert(head.end(), info.begin(), info.end());
    PutText(head, "LIST");
    AppendLe32(head, uint32_t(4 + 8 + smplBytes + sm24Chunk));
    PutText(head, "sdtasmpl");
    AppendLe32(head, uint32_t(smplBytes));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    std::fwrite(head.data(), 1, head.size(), file);
    std::vector<uint8_t> piece;
    for (const auto& s : bank.samples) {
        const uint32_t frames = s.data.empty() ? s.frames : uint32_t(s.data.size());
        for (uint32_t done = 0; done < frames + kZeroTail;) {
            piece.clear();
            const uint32_t n = std::min<uint32_t>(65536, frames + kZeroTail - done);
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t f = done + i;
                int16_t v = 0;
                if (f < frames) v = s.data.empty() ? int16_t(8000 * std::sin(f * 0.0627)) : s.data[f];
                AppendLe16(piece, uint16_t(v));
            }
            std::fwrite(piece.data(), 1, piece.size(), file);
            done += n;
        }
    }
    if (bank.sm24) {
        std::vector<uint8_t> sm24;
        PutText(sm24, "sm24");
        AppendLe32(sm24, uint32_t(at));
        for (uint64_t i = 0; i < sm24Bytes; ++i)
            sm24.push_back(uint8_t(i));
        std::fwrite(sm24.data(), 1, sm24.size(), file);
    }
    std::vector<uint8_t> tail;
    PutText(tail, "LIST");
    AppendLe32(tail, uint32_t(4 + pdta.size()));
    PutText(tail, "pdta");
    tail.insert(tail.end(), pdta.begin(), pdta.end());
    std::fwrite(tail.data(), 1, tail.size(), file);
    std::fclose(file);
}

} // namespace kestrova::test
