#include <CLI/CLI.hpp>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliCommandTable.h"
#include "cli/CliExitStatus.h"
#include "emulator/EmulatorDescription.h"
#include "scsi/SetupCheck.h"

namespace {

// Text for roff: backslashes and dashes escaped, no line may start with a control character.
std::string Roff(const std::string& text) {
    // A leading dot or apostrophe would be read as a request, so the zero-width \& goes in front:
    // ".sfz" becomes "\&.sfz", while "-o" becomes "\-o". Text that already holds markup must not
    // come through here, as its backslashes would be printed.
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Lines as they are, for the examples and the emulator's notes.
std::string Verbatim(const std::string& text) {
    // No-fill mode keeps the line breaks. A newline is added when the text lacks one, since .RE
    // counts as a request only at the start of a line.
    return ".PP\n.nf\n.RS 4\n" + Roff(text) + (text.empty() || text.back() == '\n' ? "" : "\n") +
           ".RE\n.fi\n";
}

std::string OptionItem(const CliOptionInfo& o) {
    std::string head;
    for (const auto& n : o.names)
        head += (head.empty() ? "" : ", ") + ("\\fB" + Roff(n) + "\\fR");
    if (!o.value.empty() && !o.positional) head += " \\fI" + Roff(o.value) + "\\fR";
    // A positional replaces the head built above with its first name in italics, so its names must
    // not be empty. An option -o, --output with the value DIR keeps both names in bold, followed
    // by DIR in italics.
    if (o.positional) head = "\\fI" + Roff(o.names.front()) + "\\fR" + (o.repeated ? " ..." : "");
    return ".TP\n" + head + "\n" + Roff(o.description) + "\n";
}

std::string Synopsis(const CliCommandInfo& c) {
    std::string s = "\\fBkestrova\\-cli " + Roff(c.name) + "\\fR";
    bool options = false;
    // Options are only detected here and show as one [OPTIONS], however many there are;
    // positionals follow by name, in table order.
    for (const auto& o : c.options) {
        if (!o.positional) options = true;
    }
    if (options) s += " [\\fIOPTIONS\\fR]";
    for (const auto& o : c.options)
        if (o.positional) s += " \\fI" + Roff(o.names.front()) + "\\fR" + (o.repeated ? " ..." : "");
    return s;
}

constexpr const char* kExamples = R"(kestrova-cli doctor                    # what a real sampler still needs
kestrova-cli scan                      # every device on every adapter, one line each
kestrova-cli find                      # verify the remembered sampler, else search every bus
kestrova-cli info examples/*.wav       # the list's cells of each file
kestrova-cli send examples --skip-invalid --renumber C3 --white-keys
kestrova-cli tune examples/SineA3.wav  # detected pitch, root key and fine tune
kestrova-cli list                      # the samples the sampler holds
kestrova-cli receive 3 5-7 -o backup   # into backup/"003 name.wav" ...
kestrova-cli rename 3 "Kick Tight"     # at most 16 characters
kestrova-cli delete 5-7                # does what it says: there is no question
kestrova-cli send --append examples    # after the highest number held
kestrova-cli send --emulate A3000 --emulate-dump out examples   # without a sampler
)";

std::string ManPage(const CLI::App& app) {
    std::ostringstream s;
    s << "'\\\" t\n"
      << ".TH KESTROVA\\-CLI 1 \"\" \"kestrova-cli " KESTROVA_VERSION "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "kestrova\\-cli \\- send WAV samples to a Yamaha A3000/A4000/A5000 sampler from the command line\n"
      << ".SH SYNOPSIS\n"
      << "\\fBkestrova\\-cli\\fR [\\fB\\-q\\fR|\\fB\\-v\\fR] \\fICOMMAND\\fR [\\fIOPTIONS\\fR] "
         "[\\fIARGUMENTS\\fR]\n"
      << ".SH DESCRIPTION\n"
      << "\\fBkestrova\\-cli\\fR sends batches of WAV files to a Yamaha A3000, A4000 or A5000 sampler on a "
         "SCSI adapter, speaking SMDI, and manages the samples the sampler holds. It checks the setup "
         "(\\fBdoctor\\fR), finds the sampler and remembers it (\\fBfind\\fR), and never asks a question. "
         "Results go to standard output (one JSON object with \\fB\\-\\-json\\fR); errors, notes and the "
         "progress bar (on a terminal only) go to standard error. Files the sampler cannot take as they "
         "are (24\\-bit, float, FLAC, MP3 ...) are converted on the way in; the originals are never "
         "changed.\n"
      << ".SH OPTIONS\n";
    for (const auto& o : CliGlobalOptions(app))
        s << OptionItem(o);
    s << ".SH COMMANDS\n";
    for (const auto& c : CliCommandTable(app)) {
        s << ".SS \"" << c.name << "\"\n" << Synopsis(c) << "\n.PP\n" << Roff(c.description) << ".\n";
        for (const auto& o : c.options)
            s << OptionItem(o);
        std::string notes = c.footer.substr(0, c.footer.find("--emulate BUS:"));
        while (!notes.empty() && notes.back() == '\n')
            notes.pop_back();
        if (!notes.empty()) s << ".PP\n" << Roff(notes) << "\n";
    }
    s << ".SH EMULATED BUS\n"
      << "Every command that talks to a sampler takes \\fB\\-\\-emulate\\fR \\fIBUS\\fR instead of the "
         "adapters:\n"
      << Verbatim(EmulatorDescriptionHelp());
    // Tagged paragraphs rather than a table: the meanings keep the page's width at 80 columns.
    s << ".SH EXIT STATUS\n"
      << "The same for every command:\n";
    for (const auto& row : CliExitStatuses())
        s << ".TP 5\n.B " << row.status << "\n" << Roff(row.meaning) << "\n";
    s << ".SH JSON\n"
      << "With \\fB\\-\\-json\\fR every command prints one JSON object, success or failure; it starts with "
         "\\fBschema\\fR (2), \\fBcommand\\fR, \\fBoutcome\\fR (completed, partial, cancelled, failed, "
         "refused or usage), \\fBerror\\fR and \\fBadvice\\fR (codes, null when completed), "
         "\\fBadvice_text\\fR, \\fBmessage\\fR and \\fBproblems\\fR (one {path, code, message} for each "
         "thing asked for that was not done). The JSON Schema (draft 2020\\-12) of every document is "
         "\\fI"
      << Roff(KESTROVA_SCHEMA_FILE) << "\\fR.\n";
    s << ".SH EXAMPLES\n" << Verbatim(kExamples);
    s << ".SH FILES\n"
      << ".TP\n\\fI$XDG_CONFIG_HOME/Kestrova/Kestrova \\- SMDI over Scsi Pass\\-Through Interface "
         "(SPTI).ini\\fR\n"
      << "The settings shared with \\fBkestrova\\fR(1): the remembered sampler, the pause between packets. "
         "Without XDG_CONFIG_HOME it is in \\fI~/.config\\fR. An emulated sampler is remembered in a file "
         "of its own beside it, named with \" (emulated)\".\n"
      << ".TP\n\\fI$XDG_CACHE_HOME/Kestrova/converted/\\fR\n"
      << "The converted 16\\-bit copies of the files the sampler cannot take as they are (without "
         "XDG_CACHE_HOME: \\fI~/.cache/Kestrova/converted/\\fR).\n"
      << ".TP\n\\fI" << Roff(UdevRulePath()) << "\\fR\n"
      << "Gives the user at the seat and the group audio access to the SCSI generic node of a Yamaha "
         "sampler.\n"
      << ".SH ENVIRONMENT\n"
      << ".TP\n\\fBXDG_CONFIG_HOME\\fR, \\fBXDG_CACHE_HOME\\fR\n"
      << "Where the settings file and the conversion cache are (see FILES); \\fBHOME\\fR (else the password "
         "database) when they are not set.\n"
      << ".TP\n\\fBKESTROVA_DEBUG\\fR\n"
      << "With the value 1, the SCSI and SMDI trace goes to standard error, as with \\fB\\-\\-verbose\\fR.\n"
      << ".SH SEE ALSO\n"
      << "\\fBkestrova\\fR(1), \\fBlsscsi\\fR(8), \\fBsg3_utils\\fR(8), \\fBudev\\fR(7)\n";
    return s.str();
}

CliCommandRegistrar manPageCommand{{"manpage", [](CLI::App& app) {
                                        auto* command = app.add_subcommand("manpage", "Print the man page");
                                        command->group(""); // for the build, not in --help
                                        CLI::App* root = &app;
                                        return std::function<int()>([root] {
                                            std::cout << ManPage(*root);
                                            return 0;
                                        });
                                    }}};

} // namespace
