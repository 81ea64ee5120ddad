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
#include "cli/CliCommandIntake.h"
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
    // kNameColumn and kPathColumn index into this order, the size sets the length of a row, and
    // the last header marks the cell that completes one. A column added or moved here must be
    // matched there.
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
    // Skips UTF-8 continuation bytes (10xxxxxx): "é" is 0xC3 0xA9, and only the first byte counts.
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
        // Pads to the column's width plus a gap of two: "Kn" in a column 4 wide gets 2 + 2 spaces.
        // The min keeps the unsigned subtraction from wrapping when a cell is wider than its
        // column, and the last cell gets no trailing spaces.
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
    // Built once, on the first row: each key is already escaped and indented, and keys[c] belongs
    // to cell c.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const std::string& h : Headers())
            out.push_back("      " + JsonString(h) + ": ");
        return out;
    }();
    // The comma goes in front of each row but the first, because a streamed row cannot know
    // whether another one follows.
    std::string text = first ? "\n    {\n" : ",\n    {\n";
    for (size_t c = 0; c < row.size(); ++c) {
        text += keys[c];
        text += JsonString(row[c]);
        text += c + 1 < row.size() ? ",\n" : "\n";
    }
    text += "    }";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

using InfoOptions = CliFileCommandOptions;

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

// One run of info: the files into the list (a bank without a preset lists its presets instead), the
// outcome, then the table or the JSON document.
class CInfoRun {
  public:
    explicit CInfoRun(const InfoOptions& options)
        : m_options(options), m_conversion(options.convert, stderr), m_files(options.json),
          m_instrument(InstrumentOptionsFrom(options.instrument)) {}

    int Run();

  private:
    void AddPaths();
    void ListPresets(const std::string& path);
    void AddInstrumentFile(const std::string& path);
    CliResult Outcome() const;
    void PrintJson(const CliResult& result);

    const InfoOptions& m_options;
    // No view: the rows' cells, their tips and the duplicates' marks are what a window shows. The rows
    // are made from the entries when they are printed.
    CSampleList m_list;
    CliConversion m_conversion;
    InfoFiles m_files;
    const InstrumentOptions m_instrument;
    std::string m_presetText;
    bool m_listedPresets = false;
};

void CInfoRun::ListPresets(const std::string& path) {
    // A bank without a preset chosen: what it offers.
    const SoundFontListing listing = ListSoundFontPresets(path);
    Json presets = Json::array();
    if (!listing.m_bRead) {
        std::cerr << PrintableText(path) << ": " << listing.m_strError << "\n";
        m_files.Problem(path, "unreadable", listing.m_strError);
    } else {
        for (const std::string& note : listing.m_notes) {
            CliNotes() << PrintableText(path) << ": " << PrintableText(note) << "\n";
            m_files.Note(path, note);
        }
        m_listedPresets = true;
        m_presetText += PrintableText(path) + ": " + std::to_string(listing.m_presets.size()) +
                        " preset(s); take one with --preset NAME or BANK:PROGRAM\n";
        for (const SoundFontPreset& p : listing.m_presets) {
            char line[64];
            std::snprintf(line, sizeof line, "  %3d:%-3d  %3d zone(s)  ", p.m_nBank, p.m_nProgram,
                          p.m_nZones);
            m_presetText += line + PrintableText(p.m_strName) + "\n";
            presets.push_back(Json{{"bank", p.m_nBank},
                                   {"program", p.m_nProgram},
                                   {"name", p.m_strName},
                                   {"zones", p.m_nZones}});
        }
    }
    m_files.Add(Json{{"path", path}, {"in_list", false}, {"converted", nullptr}, {"presets", presets}});
}

void CInfoRun::AddInstrumentFile(const std::string& path) {
    const InstrumentIntake intake = AddInstrument(m_list, path, m_instrument);
    for (const auto& line : intake.m_problems) {
        std::cerr << PrintableText(line) << "\n";
        m_files.Problem(path, "instrument", line);
    }
    for (const auto& line : intake.m_notes) {
        CliNotes() << PrintableText(line) << "\n";
        m_files.Note(path, line);
    }
    m_files.Add(Json{{"path", path},
                     {"in_list", intake.m_nAdded > 0},
                     {"converted", nullptr},
                     {"regions", intake.m_nAdded}});
}

void CInfoRun::AddPaths() {
    const std::vector<std::string>& paths = m_options.files;
    // The sound files since the last instrument: [runStart, index). All of them are handed to the list
    // as they are when no instrument breaks them up.
    size_t runStart = 0;
    size_t index = 0;
    auto flush = [&] {
        if (runStart == 0 && index == paths.size())
            AddFileRun(m_list, paths, m_conversion, m_files);
        else if (runStart < index)
            AddFileRun(m_list,
                       {paths.begin() + std::ptrdiff_t(runStart), paths.begin() + std::ptrdiff_t(index)},
                       m_conversion, m_files);
        runStart = index + 1;
    };
    for (; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        if (IsSoundFontFileName(path) && m_options.instrument.preset.empty()) {
            flush();
            ListPresets(path);
        } else if (IsInstrumentFileName(path)) {
            flush();
            AddInstrumentFile(path);
        }
    }
    flush();
}

CliResult CInfoRun::Outcome() const {
    const bool any = !m_list.m_sampleList.empty() || m_listedPresets;
    if (m_conversion.Cancelled()) {
        std::cerr << "kestrova-cli info: cancelled\n";
        return CliFailure(CliOutcome::Cancelled, "cancelled", "cancelled", "run-again");
    }
    if (!m_files.Problems().empty())
        return CliFailure(any ? CliOutcome::Partial : CliOutcome::Failed, "not-done",
                          std::to_string(m_files.Problems().size()) + " of " +
                              std::to_string(m_options.files.size()) + " file(s) could not be read",
                          "check-files");
    if (!any)
        return CliFailure(CliOutcome::Failed, "nothing-to-send", "no file could be read", "check-files");
    return CliResult();
}

// The document after its head, written a part at a time: it is never whole in memory.
void CInfoRun::PrintJson(const CliResult& result) {
    std::fputs("  \"rows\": [", stdout);
    bool firstRow = true;
    for (const SampleEntry& e : m_list.m_sampleList) {
        PrintJsonRow(CSampleList::CellTexts(e), firstRow);
        firstRow = false;
    }
    std::string tail = firstRow ? "],\n" : "\n  ],\n";
    tail += "  \"caption\": " + JsonString(TransferLine(m_list)) + ",\n";
    tail += std::string("  \"transfer_enabled\": ") + (m_list.TransferEnabled() ? "true" : "false");
    tail += ",\n  \"samples\": [";
    std::fwrite(tail.data(), 1, tail.size(), stdout);
    bool first = true;
    for (const SampleEntry& e : m_list.m_sampleList) {
        std::string item = first ? "\n    " : ",\n    ";
        item += CliJsonPart(SampleRowJson(e, m_conversion.FileJson(e.m_strPath, &e)), 4);
        std::fwrite(item.data(), 1, item.size(), stdout);
        first = false;
    }
    tail = first ? "],\n" : "\n  ],\n";
    tail += m_files.Keys();
    tail += CliDocumentResultKeys(result, m_files.Problems()) + "\n}\n";
    std::fwrite(tail.data(), 1, tail.size(), stdout);
}

int CInfoRun::Run() {
    m_conversion.Attach(m_list);
    if (m_options.json) {
        const std::string head = CliDocumentHead("info");
        std::fwrite(head.data(), 1, head.size(), stdout);
    }
    AddPaths();
    const CliResult result = Outcome();
    if (m_options.json) {
        PrintJson(result);
    } else {
        std::fputs(m_presetText.c_str(), stdout);
        if (!m_list.m_sampleList.empty() || !m_listedPresets) PrintTable(m_list);
    }
    return result.ExitStatus();
}

int RunInfo(const InfoOptions& options) {
    return CInfoRun(options).Run();
}

CliCommandRegistrar infoCommand{
    {"info", [](CLI::App& app) {
         auto options = std::make_shared<InfoOptions>();
         CLI::App* sub = app.add_subcommand("info", "Show the transfer list rows the WAV files would become");
         AddFileCommandOptions(sub, *options, "Print the rows as JSON",
                               "WAV files (or other audio files to convert) and instruments (.sfz, .sf2), in "
                               "list order; a .sf2 bank without --preset lists its presets");
         return std::function<int()>([options] { return RunInfo(*options); });
     }}};

} // namespace
