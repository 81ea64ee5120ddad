#include "cli/CliBus.h"
#include "cli/CliCommand.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliConversion.h"
#include "cli/CliReadProblem.h"
#include "samples/CSampleList.h"
#include "samples/ISampleListView.h"

namespace {

using Json = nlohmann::ordered_json;

// The column headers of the sample list, in cell order.
const std::vector<std::string>& Headers() {
    static const std::vector<std::string> headers = {"Nr.",   "Name", "Ro",  "Key", "Fine", "Kn",
                                                     "kHz",   "C",    "Bit", "L",   "V",    "Sec",
                                                     "kByte", "Lo",   "Hi",  "Path"};
    return headers;
}

// Keeps the rows as text, the way the list control would show them.
class TextTableView : public ISampleListView {
  public:
    void DeleteAllRows() override { m_rows.clear(); }
    int InsertRow(int row, const std::string& cell0) override {
        if (row < 0 || row > static_cast<int>(m_rows.size())) return -1;
        m_rows.insert(m_rows.begin() + row, std::vector<std::string>(Headers().size()));
        m_rows[row][0] = cell0;
        return row;
    }
    bool SetCell(int row, int column, const std::string& text) override {
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 ||
            column >= static_cast<int>(Headers().size()))
            return false;
        m_rows[row][column] = text;
        return true;
    }
    void HideHints() override {}
    void SetTransferCaption(const std::string& caption, bool enabled) override {
        m_strCaption = caption;
        m_bEnabled = enabled;
    }
    void SetEraseButton(const std::string&, bool) override {}
    void SetKeyHint(const std::string&) override {}
    void SetRowToolTip(int row, const std::string& text) override {
        if (row >= 0 && row < static_cast<int>(m_rows.size())) m_tips[size_t(row)] = text;
    }

    std::map<size_t, std::string> m_tips;
    std::vector<std::vector<std::string>> m_rows;
    std::string m_strCaption;
    bool m_bEnabled = false;
};

// Display width of a UTF-8 text: one column per code point.
size_t Width(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void PrintTable(const TextTableView& view) {
    std::vector<size_t> widths;
    for (const std::string& h : Headers())
        widths.push_back(Width(h));
    for (const auto& row : view.m_rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Width(row[c]));
    auto printRow = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c) {
            line += cells[c];
            if (c + 1 < cells.size()) line += std::string(widths[c] - Width(cells[c]) + 2, ' ');
        }
        std::cout << line << "\n";
    };
    printRow(Headers());
    for (size_t r = 0; r < view.m_rows.size(); ++r) {
        printRow(view.m_rows[r]);
        auto tip = view.m_tips.find(r);
        if (tip != view.m_tips.end()) std::cout << "     " << tip->second << "\n";
    }
    std::cout << view.m_strCaption << "\n"
              << "Transfer button " << (view.m_bEnabled ? "enabled" : "disabled") << "\n";
}

void PrintJson(const TextTableView& view, const Json& files) {
    Json rows = Json::array();
    for (const auto& row : view.m_rows) {
        Json cells = Json::object();
        for (size_t c = 0; c < row.size(); ++c)
            cells[Headers()[c]] = row[c];
        rows.push_back(std::move(cells));
    }
    Json out = {{"rows", rows},
                {"caption", view.m_strCaption},
                {"transfer_enabled", view.m_bEnabled},
                {"files", files}};
    // File names need not be UTF-8; replace what is not rather than fail.
    std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

struct InfoOptions {
    bool json = false;
    std::vector<std::string> files;
    CliConvertOptions convert;
};

int RunInfo(const InfoOptions& options) {
    TextTableView view;
    CSampleList list(&view);
    CliConversion conversion(options.convert, stderr);
    conversion.Attach(list);
    list.AddFiles(options.files);

    // The list skips unreadable files silently; name them here, with the check that failed.
    Json files = Json::array();
    auto entry = list.m_sampleList.begin();
    for (const std::string& path : options.files) {
        Json file = {{"path", path}};
        if (entry != list.m_sampleList.end() && entry->m_strPath == path) {
            file["in_list"] = true;
            file.update(conversion.FileJson(path, &*entry));
            files.push_back(file);
            ++entry;
            continue;
        }
        file["in_list"] = false;
        file.update(conversion.FileJson(path, nullptr));
        files.push_back(file);
        const std::string why = conversion.WhySkipped(path);
        std::cerr << path << ": skipped, " << (why.empty() ? WhyNotReadable(path) : why) << "\n";
    }
    // Files kept in the list as invalid that could not be converted either.
    for (const SampleEntry& e : list.m_sampleList)
        if (e.m_bValid != 1 && !conversion.WhySkipped(e.m_strPath).empty())
            std::cerr << e.m_strPath << ": not converted, " << conversion.WhySkipped(e.m_strPath) << "\n";

    if (options.json)
        PrintJson(view, files);
    else
        PrintTable(view);
    return list.m_sampleList.empty() ? 1 : 0;
}

CliCommandRegistrar registrar{
    {"info", [](CLI::App& app) {
         auto options = std::make_shared<InfoOptions>();
         CLI::App* sub = app.add_subcommand("info", "Show the transfer list rows the WAV files would become");
         sub->add_flag("--json", options->json, "Print the rows as JSON");
         AddIgnoredBusOptions(sub);
         AddConvertOptions(sub, options->convert);
         sub->add_option("FILE", options->files, "WAV files (or other audio files to convert), in list order")
             ->required();
         return std::function<int()>([options] { return RunInfo(*options); });
     }}};

} // namespace
