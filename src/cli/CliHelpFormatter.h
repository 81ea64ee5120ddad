#pragma once

#include <string>

#include <CLI/CLI.hpp>

// --help as CLI11 lays it out, with the descriptions of options and commands wrapped so that no line
// passes 100 columns.
class CliHelpFormatter : public CLI::Formatter {
  public:
    CliHelpFormatter();
    std::string make_option_desc(const CLI::Option* option) const override;
    // The value's name alone ("DIR", not "TEXT:DIR"), then REQUIRED, Needs and Excludes.
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    // Lines of the footer past 100 columns wrapped; the others (tables of the emulator's help) kept.
    std::string make_footer(const CLI::App* app) const override;
};

// `text` broken at spaces into lines of at most `width` characters (longer words stay whole).
std::string CliWrapped(const std::string& text, size_t width);
