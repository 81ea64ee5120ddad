#include "cli/CliCommandTable.h"

#include <CLI/CLI.hpp>
#include <cctype>

#include "cli/CliExitStatus.h"

// "TEXT:BUS" -> "BUS", "INT:INT in [0 - 1000]" -> "INT": the check's name where it gave one.
std::string CliValueName(const std::string& type) {
    const size_t colon = type.find(':');
    if (colon == std::string::npos) return type;
    const std::string check = type.substr(colon + 1);
    bool upper = !check.empty();
    for (char c : check)
        upper = upper && (std::isupper(static_cast<unsigned char>(c)) || c == '_');
    return upper ? check : type.substr(0, colon);
}

namespace {

CliOptionInfo OptionInfo(const CLI::Option& option) {
    CliOptionInfo info;
    info.description = option.get_description();
    info.positional = !option.nonpositional();
    if (info.positional) {
        info.names.push_back(option.get_name(true));
        info.value = info.names.front();
        info.repeated = option.get_items_expected_max() > 1;
        return info;
    }
    for (const std::string& s : option.get_snames())
        info.names.push_back("-" + s);
    for (const std::string& l : option.get_lnames())
        info.names.push_back("--" + l);
    if (option.get_type_size() != 0) info.value = CliValueName(option.get_type_name());
    return info;
}

std::vector<CliOptionInfo> Options(const CLI::App& app) {
    std::vector<CliOptionInfo> out;
    for (const CLI::Option* option : app.get_options())
        if (!option->get_group().empty()) out.push_back(OptionInfo(*option));
    return out;
}

} // namespace

std::vector<CliCommandInfo> CliCommandTable(const CLI::App& app) {
    std::vector<CliCommandInfo> table;
    auto& root = const_cast<CLI::App&>(app); // CLI11 lists subcommands of a mutable app only
    for (const CLI::App* sub : root.get_subcommands([](CLI::App* s) { return !s->get_group().empty(); })) {
        CliCommandInfo info;
        info.name = sub->get_name();
        info.description = sub->get_description();
        info.footer = sub->get_footer();
        const std::string statuses = CliExitStatusText();
        // Cuts from the exit status text to the end of the footer, so anything placed after that
        // text goes too. The loop below then drops the newlines that stood before it.
        if (const size_t at = info.footer.find(statuses); at != std::string::npos) info.footer.erase(at);
        while (!info.footer.empty() && info.footer.back() == '\n')
            info.footer.pop_back();
        info.options = Options(*sub);
        table.push_back(std::move(info));
    }
    return table;
}

std::vector<CliOptionInfo> CliGlobalOptions(const CLI::App& app) {
    return Options(app);
}
