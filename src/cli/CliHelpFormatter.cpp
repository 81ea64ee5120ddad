#include "cli/CliHelpFormatter.h"

#include <sstream>

#include "cli/CliCommandTable.h"

namespace {

constexpr size_t kHelpWidth = 100;
constexpr size_t kNameColumn = 30;

} // namespace

std::string CliWrapped(const std::string& text, size_t width) {
    std::string out;
    std::string line;
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        line.clear();
        for (std::string word; words >> word;) {
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        out += line + "\n";
    }
    if (!out.empty()) out.pop_back();
    return out;
}

CliHelpFormatter::CliHelpFormatter() {
    column_width(kNameColumn);
}

std::string CliHelpFormatter::make_option_desc(const CLI::Option* option) const {
    return CliWrapped(CLI::Formatter::make_option_desc(option), kHelpWidth - kNameColumn);
}

std::string CliHelpFormatter::make_subcommand(const CLI::App* sub) const {
    std::stringstream out;
    CLI::detail::format_help(out, sub->get_display_name(),
                             CliWrapped(sub->get_description(), kHelpWidth - kNameColumn), kNameColumn);
    return out.str();
}

std::string CliHelpFormatter::make_option_opts(const CLI::Option* option) const {
    std::string out;
    if (option->get_type_size() != 0) {
        // A positional argument's name says what it is already.
        if (option->nonpositional()) out += " " + CliValueName(option->get_type_name());
        if (option->get_items_expected_max() > 1) out += " ...";
        if (option->get_required()) out += " REQUIRED";
    }
    if (!option->get_needs().empty()) {
        out += " Needs:";
        for (const CLI::Option* other : option->get_needs())
            out += " " + other->get_name();
    }
    if (!option->get_excludes().empty()) {
        out += " Excludes:";
        for (const CLI::Option* other : option->get_excludes())
            out += " " + other->get_name();
    }
    return out;
}

std::string CliHelpFormatter::make_footer(const CLI::App* app) const {
    const std::string footer = CLI::Formatter::make_footer(app);
    std::string out;
    std::istringstream lines(footer);
    for (std::string line; std::getline(lines, line);)
        out += (line.size() > kHelpWidth ? CliWrapped(line, kHelpWidth) : line) + "\n";
    if (!footer.empty() && footer.back() != '\n' && !out.empty()) out.pop_back();
    return out;
}
