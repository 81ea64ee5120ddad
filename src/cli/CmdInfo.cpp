#include "cli/CliBus.h"
#include "cli/CliCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Utf8Path.h"
#include "cli/CliConversion.h"
#include "cli/CliDocument.h"
#include "cli/CliInstrument.h"
#include "cli/CliIntake.h"
#include "cli/CliOutput.h"
#include "cli/CliReadProblem.h"
#include "cli/CliVerbosity.h"
#include "instrument/InstrumentIntake.h"
#include "instrument/Sf2Reader.h"
#include "samples/CSampleList.h"
#include "samples/EntryNotes.h"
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

// The line `info` prints under the rows: the desktop program's Transfer button in the same words.
std::string TransferLine(const CSampleList& list) {
    const ListCounts counts = list.Counts();
    char text[160];
    std::snprintf(text, sizeof text, "Transfer %d Sample(s) = %.2f MB to Device - %d Invalid Sample(s)",
                  counts.valid, counts.kBytes * 0.001, counts.invalid);
    return text;
}

// Display width of a UTF-8 text: one column per code point.
size_t Width(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr size_t kNameCell = 1;
constexpr size_t kPathColumn = 15;

// The cells as a terminal shows them: the name and the path with escaped control characters (the other
// cells are numbers and note names).
std::vector<std::string> PrintableRow(std::vector<std::string> cells) {
    cells[kNameCell] = PrintableText(cells[kNameCell]);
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

// The table needs the widest cell of every column before its first row: the list is read first, then
// each entry's cells are made again as they are printed.
void PrintTable(const CSampleList& list) {
    std::vector<size_t> widths;
    for (const std::string& h : Headers())
        widths.push_back(Width(h));
    for (const SampleEntry& entry : list.m_sampleList) {
        const std::vector<std::string> row = PrintableRow(CSampleList::CellTexts(entry));
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    }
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
    std::cout << TransferLine(list) << "\n" << ListReadyLine(list);
    if (!list.TransferEnabled() && !list.m_sampleList.empty())
        std::cout << " (send --skip-invalid leaves them out)";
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

// The files[] items and the problems, in the order of the paths. Under --json the items are kept as text,
// so that a long list of files costs its bytes and no more.
class InfoFiles {
  public:
    explicit InfoFiles(bool json) : m_json(json) {}

    // Whether the items are wanted: the text output has no use for them.
    bool Wanted() const { return m_json; }
    void Add(const Json& file) {
        if (!m_json) return;
        m_text += m_text.empty() ? "\n    " : ",\n    ";
        m_text += CliJsonPart(file, 4);
    }
    void Problem(const std::string& path, const char* code, const std::string& message) {
        m_problems.push_back({path, code, message, 0});
    }
    void Note(const std::string& path, const std::string& note) {
        if (!m_json) return;
        m_notes.push_back(Json{{"path", path}, {"note", note}});
    }

    // "files" and "notes", each on its line and indented by 2, with a comma after each.
    std::string Keys() const {
        return "  \"files\": [" + m_text + (m_text.empty() ? "],\n" : "\n  ],\n") +
               "  \"notes\": " + CliJsonPart(m_notes, 2) + ",\n";
    }
    const std::vector<CliProblem>& Problems() const { return m_problems; }

  private:
    bool m_json;
    std::string m_text;
    Json m_notes = Json::array();
    std::vector<CliProblem> m_problems;
};

// The sound files between two instruments go to the list in one call; each then gives its files[] item,
// its notes and, when it gave no entry, its problem.
void AddFileRun(CSampleList& list, const std::vector<std::string>& run, CliConversion& conversion,
                InfoFiles& files) {
    if (run.empty()) return;
    const size_t before = list.m_sampleList.size();
    list.AddFiles(run);
    auto at = std::next(list.m_sampleList.begin(), std::ptrdiff_t(before));
    for (const std::string& path : run) {
        if (at != list.m_sampleList.end() && at->m_strPath == path) {
            const SampleEntry& entry = *at++;
            const std::string notConverted = entry.m_bValid != 1 ? conversion.WhySkipped(path) : "";
            if (files.Wanted())
                files.Add(Json{{"path", path},
                               {"in_list", true},
                               {"converted", conversion.FileJson(path, &entry)},
                               {"not_converted", notConverted.empty() ? Json(nullptr) : Json(notConverted)}});
            if (!notConverted.empty())
                std::cerr << PrintableText(path) << ": not converted, " << notConverted << "\n";
            std::string note = ReadNote(entry);
            if (const std::string converted = conversion.Notes(path); !converted.empty())
                note += (note.empty() ? "converted, " : "; converted, ") + converted;
            if (!note.empty()) {
                std::cerr << PrintableText(path) << ": " << note << "\n";
                files.Note(path, note);
            }
            continue;
        }
        // The list skips unreadable files silently; name them here, with the check that failed.
        if (files.Wanted()) files.Add(Json{{"path", path}, {"in_list", false}, {"converted", nullptr}});
        const std::string converter = conversion.WhySkipped(path);
        const std::string why = converter.empty() ? WhyNotReadable(path) : converter;
        std::error_code ec;
        const char* code = !converter.empty()                                 ? "not-converted"
                           : !std::filesystem::exists(PathFromUtf8(path), ec) ? "missing"
                                                                              : "unreadable";
        files.Problem(path, code, why);
        std::cerr << PrintableText(path) << ": skipped, " << why << "\n";
    }
    // Only a window keeps what the conversion reported beside the list.
    conversion.Converter().TakeProblems();
}

int RunInfo(const InfoOptions& options) {
    // No view: the rows' cells, their tips and the duplicates' marks are what a window shows. The rows
    // are made from the entries when they are printed.
    CSampleList list;
    CliConversion conversion(options.convert, stderr);
    conversion.Attach(list);
    if (options.json) {
        const std::string head = CliDocumentHead("info");
        std::fwrite(head.data(), 1, head.size(), stdout);
    }

    InfoFiles files(options.json);
    std::string presetText;
    bool listedPresets = false;
    const InstrumentOptions instrument = InstrumentOptionsFrom(options.instrument);
    // The sound files since the last instrument: [runStart, index). All of them are handed to the list
    // as they are when no instrument breaks them up.
    size_t runStart = 0;
    size_t index = 0;
    auto flush = [&] {
        if (runStart == 0 && index == options.files.size())
            AddFileRun(list, options.files, conversion, files);
        else if (runStart < index)
            AddFileRun(list,
                       {options.files.begin() + std::ptrdiff_t(runStart),
                        options.files.begin() + std::ptrdiff_t(index)},
                       conversion, files);
        runStart = index + 1;
    };
    for (; index < options.files.size(); ++index) {
        const std::string& path = options.files[index];
        if (IsSoundFontFileName(path) && options.instrument.preset.empty()) {
            flush();
            // A bank without a preset chosen: what it offers.
            const SoundFontListing listing = ListSoundFontPresets(path);
            Json presets = Json::array();
            if (!listing.m_bRead) {
                std::cerr << PrintableText(path) << ": " << listing.m_strError << "\n";
                files.Problem(path, "unreadable", listing.m_strError);
            } else {
                for (const std::string& note : listing.m_notes) {
                    CliNotes() << PrintableText(path) << ": " << PrintableText(note) << "\n";
                    files.Note(path, note);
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
            files.Add(Json{{"path", path}, {"in_list", false}, {"converted", nullptr}, {"presets", presets}});
            continue;
        }
        if (IsInstrumentFileName(path)) {
            flush();
            const InstrumentIntake intake = AddInstrument(list, path, instrument);
            for (const auto& line : intake.m_problems) {
                std::cerr << PrintableText(line) << "\n";
                files.Problem(path, "instrument", line);
            }
            for (const auto& line : intake.m_notes) {
                CliNotes() << PrintableText(line) << "\n";
                files.Note(path, line);
            }
            files.Add(Json{{"path", path},
                           {"in_list", intake.m_nAdded > 0},
                           {"converted", nullptr},
                           {"regions", intake.m_nAdded}});
            continue;
        }
    }
    flush();

    CliResult result;
    const bool any = !list.m_sampleList.empty() || listedPresets;
    if (conversion.Cancelled()) {
        std::cerr << "kestrova-cli info: cancelled\n";
        result = CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled", "run-again");
    } else if (!files.Problems().empty()) {
        result = CliFailure(any ? CliOutcome::Partial : CliOutcome::Failed, "not-done",
                            std::to_string(files.Problems().size()) + " of " +
                                std::to_string(options.files.size()) + " file(s) could not be read",
                            "check-files");
    } else if (!any) {
        result = CliFailure(CliOutcome::Failed, "nothing-to-send", "no file could be read", "check-files");
    }

    if (options.json) {
        std::fputs("  \"rows\": [", stdout);
        bool firstRow = true;
        for (const SampleEntry& e : list.m_sampleList) {
            PrintJsonRow(CSampleList::CellTexts(e), firstRow);
            firstRow = false;
        }
        std::string tail = firstRow ? "],\n" : "\n  ],\n";
        tail += "  \"caption\": " + JsonString(TransferLine(list)) + ",\n";
        tail += std::string("  \"transfer_enabled\": ") + (list.TransferEnabled() ? "true" : "false");
        tail += ",\n  \"samples\": [";
        std::fwrite(tail.data(), 1, tail.size(), stdout);
        // One sample at a time: the document is never whole in memory.
        bool first = true;
        for (const SampleEntry& e : list.m_sampleList) {
            std::string item = first ? "\n    " : ",\n    ";
            item += CliJsonPart(SampleRowJson(e, conversion.FileJson(e.m_strPath, &e)), 4);
            std::fwrite(item.data(), 1, item.size(), stdout);
            first = false;
        }
        tail = first ? "],\n" : "\n  ],\n";
        tail += files.Keys();
        tail += CliDocumentResultKeys(result, files.Problems()) + "\n}\n";
        std::fwrite(tail.data(), 1, tail.size(), stdout);
    } else {
        std::fputs(presetText.c_str(), stdout);
        if (!list.m_sampleList.empty() || !listedPresets) PrintTable(list);
    }
    return result.ExitStatus();
}

CliCommandRegistrar infoCommand{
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
