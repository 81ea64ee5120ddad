#include "cli/CliBus.h"
#include "cli/CliCommand.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliConversion.h"
#include "cli/CliInstrument.h"
#include "cli/CliIntake.h"
#include "cli/CliOutput.h"
#include "cli/CliReadProblem.h"
#include "cli/CliVerbosity.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"
#include "samples/CSampleList.h"
#include "samples/EntryNotes.h"
#include "samples/ISampleListView.h"
#include "samples/SampleEntry.h"

namespace {

using Json = nlohmann::ordered_json;

// The column headers of the sample list, in cell order.
const std::vector<std::string>& Headers() {
    static const std::vector<std::string> headers = {"Nr.",   "Name", "Ro",  "Key", "Fine", "Kn",
                                                     "kHz",   "C",    "Bit", "L",   "V",    "Sec",
                                                     "kByte", "Lo",   "Hi",  "Path"};
    return headers;
}

// Takes the rows as the list fills them in. A row is complete when its last cell is set; nothing but the
// widths of the columns is kept, so the memory does not grow with the number of files.
class RowStreamView : public ISampleListView {
  public:
    explicit RowStreamView(std::function<void(const std::vector<std::string>&)> onRow)
        : m_onRow(std::move(onRow)), m_row(Headers().size()) {}

    void DeleteAllRows() override {}
    int InsertRow(int row, const std::string& cell0) override {
        std::fill(m_row.begin(), m_row.end(), std::string());
        m_row[0] = cell0;
        return row;
    }
    bool SetCell(int, int column, const std::string& text) override {
        if (column < 0 || column >= static_cast<int>(m_row.size())) return false;
        m_row[column] = text;
        if (column + 1 == static_cast<int>(m_row.size())) m_onRow(m_row);
        return true;
    }
    void HideHints() override {}
    void SetTransferCaption(const std::string& caption, bool enabled) override {
        m_strCaption = caption;
        m_bEnabled = enabled;
    }
    void SetEraseButton(const std::string&, bool) override {}
    void SetKeyHint(const std::string&) override {}

    std::string m_strCaption;
    bool m_bEnabled = false;

  private:
    std::function<void(const std::vector<std::string>&)> m_onRow;
    std::vector<std::string> m_row;
};

// Display width of a UTF-8 text: one column per code point.
size_t Width(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr size_t kNameColumn = 1;
constexpr size_t kPathColumn = 15;

// The cells as a terminal shows them: the name and the path with escaped control characters (the other
// cells are numbers and note names).
std::vector<std::string> PrintableRow(std::vector<std::string> cells) {
    cells[kNameColumn] = PrintableText(cells[kNameColumn]);
    cells[kPathColumn] = PrintableText(cells[kPathColumn]);
    return cells;
}

void PrintRow(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
        line += cells[c];
        if (c + 1 < cells.size()) line.append(widths[c] - std::min(widths[c], Width(cells[c])) + 2, ' ');
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// One entry with typed values, for scripts: the rows hold the cells as the window shows them.
Json SampleJson(const SampleEntry& e) {
    Json loop = nullptr;
    if (e.m_nLoopMode != 1)
        loop = Json{{"mode", e.m_nLoopMode == 0 ? std::string("forward")
                                                : "control " + std::to_string(e.m_nLoopMode)},
                    {"start", e.m_nLoopStart},
                    {"end", e.m_nLoopEnd}};
    Json converted = nullptr;
    if (e.IsConverted()) converted = Json{{"from", e.m_strConvertedFrom}, {"to", e.SendPath()}};
    const std::string reason = InvalidReason(e);
    return {{"number", e.m_nNumber},        {"name", e.m_strName},
            {"root_key", e.m_nRootKey},     {"note", e.m_strRootName},
            {"fine_cents", e.m_dFineCents}, {"fine_steps", e.m_nFineSteps},
            {"rate", e.m_nSampleRate},      {"channels", e.m_nChannels},
            {"bits", e.m_nBitsPerSample},   {"loop", loop},
            {"valid", e.m_bValid == 1},     {"invalid_reason", reason.empty() ? Json(nullptr) : Json(reason)},
            {"seconds", e.m_dSeconds},      {"kbytes", e.m_dKBytes},
            {"frames", e.m_nFrames},        {"low_key", e.m_nLowKey},
            {"high_key", e.m_nHighKey},     {"path", e.m_strPath},
            {"converted", converted}};
}

// The table needs the widest cell of every column before its first row: the list is read first, then
// each entry's cells are made again as they are printed.
void PrintTable(const CSampleList& list, const RowStreamView& view, const std::vector<size_t>& widths) {
    PrintRow(Headers(), widths);
    for (const SampleEntry& entry : list.m_sampleList) {
        PrintRow(PrintableRow(CSampleList::CellTexts(entry)), widths);
        if (entry.IsConverted()) std::cout << "     " << CSampleList::ConvertedToolTip(entry) << "\n";
        // The V column says "-" only: the reason goes under the row.
        if (entry.m_bValid != 1) {
            const std::string reason = InvalidReason(entry);
            std::cout << "     invalid: "
                      << PrintableText(reason.empty() ? "the sampler cannot take it" : reason) << "\n";
        }
    }
    std::cout << view.m_strCaption << "\n" << ListReadyLine(list);
    if (!view.m_bEnabled && !list.m_sampleList.empty()) std::cout << " (send --skip-invalid leaves them out)";
    std::cout << "\n";
}

// One row of the JSON document, indented as the whole document would be.
void PrintJsonRow(const std::vector<std::string>& row, bool first) {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const std::string& h : Headers())
            out.push_back("      " + JsonString(h) + ": ");
        return out;
    }();
    std::string text = first ? "\n    {\n" : ",\n    {\n";
    for (size_t c = 0; c < row.size(); ++c) {
        text += keys[c];
        text += JsonString(row[c]);
        text += c + 1 < row.size() ? ",\n" : "\n";
    }
    text += "    }";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

struct InfoOptions {
    bool json = false;
    std::vector<std::string> files;
    CliConvertOptions convert;
    CliInstrumentOptions instrument;
};

int RunInfo(const InfoOptions& options) {
    std::vector<size_t> widths;
    for (const std::string& h : Headers())
        widths.push_back(Width(h));
    size_t rows = 0;
    RowStreamView view([&](const std::vector<std::string>& row) {
        if (options.json) {
            PrintJsonRow(row, rows == 0);
        } else {
            for (size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(
                    widths[c], Width(c == kNameColumn || c == kPathColumn ? PrintableText(row[c]) : row[c]));
        }
        ++rows;
    });
    CSampleList list(&view);
    CliConversion conversion(options.convert, stderr);
    conversion.Attach(list);
    if (options.json) {
        const std::string head = "{\n  \"schema\": " + std::to_string(kCliJsonSchema) + ",\n  \"rows\": [";
        std::fputs(head.c_str(), stdout);
    }

    Json notes = Json::array();
    // Per file: whether it is converted, and how, or why not.
    Json files = Json::array();
    std::string presetText;
    bool listedPresets = false;
    const InstrumentOptions instrument = InstrumentOptionsFrom(options.instrument);
    for (const std::string& path : options.files) {
        if (IsSoundFontFileName(path) && options.instrument.preset.empty()) {
            // A bank without a preset chosen: what it offers.
            const SoundFontListing listing = ListSoundFontPresets(path);
            Json presets = Json::array();
            if (!listing.m_bRead) {
                std::cerr << PrintableText(path) << ": " << listing.m_strError << "\n";
            } else {
                for (const std::string& note : listing.m_notes) {
                    CliNotes() << PrintableText(path) << ": " << PrintableText(note) << "\n";
                    notes.push_back(Json{{"path", path}, {"note", note}});
                }
                listedPresets = true;
                presetText += PrintableText(path) + ": " + std::to_string(listing.m_presets.size()) +
                              " preset(s); take one with --preset NAME or BANK:PROGRAM\n";
                for (const SoundFontPreset& p : listing.m_presets) {
                    char line[64];
                    std::snprintf(line, sizeof line, "  %3d:%-3d  %3d zone(s)  ", p.m_nBank, p.m_nProgram,
                                  p.m_nZones);
                    presetText += line + PrintableText(p.m_strName) + "\n";
                    presets.push_back(Json{{"bank", p.m_nBank},
                                           {"program", p.m_nProgram},
                                           {"name", p.m_strName},
                                           {"zones", p.m_nZones}});
                }
            }
            files.push_back(Json{{"path", path}, {"in_list", false}, {"presets", presets}});
            if (!listing.m_bRead) files.back()["problem"] = listing.m_strError;
            continue;
        }
        if (IsInstrumentFileName(path)) {
            const InstrumentIntake intake = AddInstrument(list, path, instrument);
            for (const auto& line : intake.m_problems)
                std::cerr << PrintableText(line) << "\n";
            for (const auto& line : intake.m_notes) {
                CliNotes() << PrintableText(line) << "\n";
                notes.push_back(Json{{"path", path}, {"note", line}});
            }
            files.push_back(Json{{"path", path},
                                 {"in_list", intake.m_nAdded > 0},
                                 {"instrument", true},
                                 {"regions", intake.m_nAdded},
                                 {"problems", intake.m_problems}});
            continue;
        }
        const size_t before = list.m_sampleList.size();
        list.AddFiles({path});
        if (list.m_sampleList.size() != before) {
            const SampleEntry& entry = list.m_sampleList.back();
            Json file = {{"path", path}, {"in_list", true}};
            file.update(conversion.FileJson(path, &entry));
            files.push_back(file);
            if (entry.m_bValid != 1 && !conversion.WhySkipped(path).empty())
                std::cerr << PrintableText(path) << ": not converted, " << conversion.WhySkipped(path)
                          << "\n";
            std::string note = ReadNote(entry);
            if (const std::string converted = conversion.Notes(path); !converted.empty())
                note += (note.empty() ? "converted, " : "; converted, ") + converted;
            if (!note.empty()) {
                std::cerr << PrintableText(path) << ": " << note << "\n";
                notes.push_back(Json{{"path", path}, {"note", note}});
            }
            continue;
        }
        // The list skips unreadable files silently; name them here, with the check that failed.
        Json file = {{"path", path}, {"in_list", false}};
        file.update(conversion.FileJson(path, nullptr));
        files.push_back(file);
        const std::string why = conversion.WhySkipped(path);
        std::cerr << PrintableText(path) << ": skipped, " << (why.empty() ? WhyNotReadable(path) : why)
                  << "\n";
    }
    // Every file named gives a line of the table's caption, even when none was read.
    list.UpdateCounts(false);

    if (options.json) {
        std::string tail = rows ? "\n  ],\n" : "],\n";
        tail += "  \"caption\": " + JsonString(view.m_strCaption) + ",\n";
        tail += std::string("  \"transfer_enabled\": ") + (view.m_bEnabled ? "true" : "false");
        tail += ",\n  \"samples\": ";
        Json samples = Json::array();
        for (const SampleEntry& e : list.m_sampleList)
            samples.push_back(SampleJson(e));
        for (char c : JsonText(samples)) {
            tail += c;
            if (c == '\n') tail += "  ";
        }
        tail += ",\n  \"files\": ";
        for (char c : JsonText(files)) {
            tail += c;
            if (c == '\n') tail += "  ";
        }
        if (!notes.empty()) {
            tail += ",\n  \"notes\": ";
            for (char c : JsonText(notes)) {
                tail += c;
                if (c == '\n') tail += "  ";
            }
        }
        tail += "\n}\n";
        std::fwrite(tail.data(), 1, tail.size(), stdout);
    } else {
        std::fputs(presetText.c_str(), stdout);
        if (!list.m_sampleList.empty() || !listedPresets) PrintTable(list, view, widths);
    }
    if (conversion.Cancelled()) {
        std::cerr << "kestrova-cli info: cancelled\n";
        return 130;
    }
    return list.m_sampleList.empty() && !listedPresets ? 1 : 0;
}

CliCommandRegistrar registrar{
    {"info", [](CLI::App& app) {
         auto options = std::make_shared<InfoOptions>();
         CLI::App* sub = app.add_subcommand("info", "Show the transfer list rows the WAV files would become");
         sub->add_flag("--json", options->json, "Print the rows as JSON");
         AddIgnoredBusOptions(sub);
         AddConvertOptions(sub, options->convert);
         AddInstrumentOptions(sub, options->instrument);
         sub->add_option(
                "FILE", options->files,
                "WAV files (or other audio files to convert) and instruments (.sfz, .sf2), in list order; "
                "a .sf2 bank without --preset lists its presets")
             ->required();
         return std::function<int()>([options] { return RunInfo(*options); });
     }}};

} // namespace
