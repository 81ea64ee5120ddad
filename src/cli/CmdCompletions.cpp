/*
 * Generates the bash, zsh and fish completion scripts from the program's own command table, so
 * they offer what the parser really accepts. The registered callback reads the table and the
 * global options from the root app, hands both to one generator and prints the returned script on
 * standard output. Each generator joins text for the global options and then for each command.
 * Positional arguments are never offered as options; for zsh and fish they decide whether a
 * command completes file names.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliCommandTable.h"

namespace {

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The first sentence of a description, without the characters each shell's quoting would trip over.
std::string Summary(const std::string& text, const std::string& drop) {
    // With a quote in drop, "Delete samples from the sampler's memory" becomes "Delete samples
    // from the samplers memory". Text without ". " is taken whole, since substr then gets npos as
    // its length.
    std::string out;
    for (char c : text.substr(0, text.find(". "))) {
        // Done before the drop test: a line break kept here would split the generated script line.
        if (c == '\n') c = ' ';
        if (drop.find(c) == std::string::npos) out += c;
    }
    return out;
}

// Goes by the value name of a positional argument, so a new command that takes files must call it
// FILE or files to get file completion in zsh and fish.
bool TakesFiles(const CliCommandInfo& command) {
    for (const auto& o : command.options)
        if (o.positional && (o.value == "FILE" || o.value == "files")) return true;
    return false;
}

std::string Bash(const std::vector<CliCommandInfo>& table, const std::vector<CliOptionInfo>& global) {
    std::vector<std::string> top;
    top.reserve(table.size());
    for (const auto& c : table)
        top.push_back(c.name);
    // Before a command is typed, bash offers command names and global options from one word list.
    for (const auto& o : global)
        top.insert(top.end(), o.names.begin(), o.names.end());
    // The loop in the script takes the first word without a leading "-" as the command: in
    // "kestrova-cli -q delete 3" it skips -q and stops at delete. An empty command means that it
    // is still being typed.
    std::string s = "# bash completion for kestrova-cli (made by kestrova-cli completions bash)\n"
                    "_kestrova_cli() {\n"
                    "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
                    "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                    "        case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; esac\n"
                    "    done\n"
                    "    local options= valued=\n"
                    "    case $command in\n"
                    "    '') COMPREPLY=($(compgen -W '" +
                    Join(top) + "' -- \"$cur\")); return ;;\n";
    for (const auto& c : table) {
        std::vector<std::string> options, valued;
        for (const auto& o : global)
            options.insert(options.end(), o.names.begin(), o.names.end());
        for (const auto& o : c.options) {
            if (o.positional) continue;
            options.insert(options.end(), o.names.begin(), o.names.end());
            if (!o.value.empty()) valued.insert(valued.end(), o.names.begin(), o.names.end());
        }
        // The spaces inside the valued quotes let the script match whole words only: in '
        // --sys-root --dev-root ' the pattern " --dev-root " matches, but " --dev " does not.
        s += "    " + c.name + ") options='" + Join(options) + "' valued=' " + Join(valued) + " ' ;;\n";
    }
    // An unknown command gets no completions. After an option that takes a value the script offers
    // file names, and this test must precede the one for a leading "-".
    s += "    *) return ;;\n"
         "    esac\n"
         "    case $valued in *\" $prev \"*) COMPREPLY=($(compgen -f -- \"$cur\")); return ;; esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
         "    else\n"
         "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "    fi\n"
         "}\n"
         "complete -o filenames -F _kestrova_cli kestrova-cli\n";
    return s;
}

// One name gives '--json[text]'. Two names give '(-q --quiet)'{-q,--quiet}'[text]': the list in
// parentheses stops zsh from offering the second name once the first is there, and the braces
// stand outside the quotes so that the shell expands them into one spec for each name.
std::string ZshSpec(const CliOptionInfo& o) {
    // Brackets and colons are dropped besides the quoting characters because they delimit the
    // fields of an _arguments spec.
    const std::string text = "[" + Summary(o.description, "[]:'\\`$") + "]";
    std::string value = o.value.empty() ? "" : ":" + o.value + ":_files";
    if (o.names.size() == 1) return "'" + o.names[0] + text + value + "'";
    return "'(" + Join(o.names) + ")'{" +
           [&] {
               // Join cannot be used here: a space inside the braces would keep the shell from
               // expanding them.
               std::string names;
               for (const auto& n : o.names)
                   names += (names.empty() ? "" : ",") + n;
               return names;
           }() +
           "}'" + text + value + "'";
}

std::string Zsh(const std::vector<CliCommandInfo>& table, const std::vector<CliOptionInfo>& global) {
    std::string s =
        "#compdef kestrova-cli\n# zsh completion for kestrova-cli (made by kestrova-cli completions "
        "zsh)\n_kestrova-cli() {\n    local -a commands\n    commands=(\n";
    // The colon is dropped from the text because it separates name and description in these
    // entries.
    for (const auto& c : table)
        s += "        '" + c.name + ":" + Summary(c.description, "'\\`$:") + "'\n";
    s += "    )\n    local context state line\n    _arguments -C \\\n";
    for (const auto& o : global)
        s += "        " + ZshSpec(o) + " \\\n";
    // The "*::" form narrows $words to the remaining arguments, so that $words[1] in the argument
    // state is the command. The global options above end in a backslash because this line
    // continues their _arguments call.
    s += "        '1:command:->command' '*::argument:->argument'\n"
         "    case $state in\n"
         "    command) _describe command commands ;;\n"
         "    argument)\n"
         "        case $words[1] in\n";
    for (const auto& c : table) {
        // Here the backslash comes before each spec, not after it, so a command without options
        // still gives a complete line.
        s += "        " + c.name + ") _arguments";
        for (const auto& o : c.options)
            if (!o.positional) s += " \\\n            " + ZshSpec(o);
        if (TakesFiles(c)) s += " \\\n            '*:file:_files'";
        s += " ;;\n";
    }
    s += "        esac ;;\n    esac\n}\n_kestrova-cli \"$@\"\n";
    return s;
}

// The script first turns file completion off for the whole program with -f; commands that take
// files turn it on again with -F at the end.
std::string Fish(const std::vector<CliCommandInfo>& table, const std::vector<CliOptionInfo>& global) {
    std::string s = "# fish completion for kestrova-cli (made by kestrova-cli completions fish)\n"
                    "complete -c kestrova-cli -f\n";
    auto option = [](const std::string& condition, const CliOptionInfo& o) {
        std::string line = "complete -c kestrova-cli -n '" + condition + "'";
        // Fish wants names without dashes: "--json" becomes " -l json" and "-q" becomes " -s q".
        for (const auto& n : o.names)
            line += n.rfind("--", 0) == 0 ? " -l " + n.substr(2) : " -s " + n.substr(1);
        if (!o.value.empty()) line += " -r -F";
        return line + " -d '" + Summary(o.description, "'\\") + "'\n";
    };
    std::string commands;
    for (const auto& c : table)
        commands += (commands.empty() ? "" : " ") + c.name;
    // The condition "true" holds everywhere, so global options are offered before and after a
    // command.
    for (const auto& o : global)
        s += option("true", o);
    for (const auto& c : table)
        s += "complete -c kestrova-cli -n '__fish_use_subcommand' -a " + c.name + " -d '" +
             Summary(c.description, "'\\") + "'\n";
    for (const auto& c : table) {
        const std::string condition = "__fish_seen_subcommand_from " + c.name;
        for (const auto& o : c.options)
            if (!o.positional) s += option(condition, o);
        if (TakesFiles(c)) s += "complete -c kestrova-cli -n '" + condition + "' -F\n";
    }
    return s;
}

struct CompletionOptions {
    std::string shell;
};

CliCommandRegistrar registrar{{"completions", [](CLI::App& app) {
                                   // Shared with the callback below, because the parser fills
                                   // shell only after this function has returned.
                                   auto options = std::make_shared<CompletionOptions>();
                                   auto* command = app.add_subcommand(
                                       "completions", "Print the completion script of a shell");
                                   command->group(""); // for packagers, not in --help
                                   command->add_option("SHELL", options->shell, "bash, zsh or fish")
                                       ->required()
                                       ->check(CLI::IsMember({"bash", "zsh", "fish"}));
                                   CLI::App* root = &app;
                                   return std::function<int()>([options, root] {
                                       // Read when the command runs, not while it is being
                                       // registered, when other commands may still be missing from
                                       // the root app.
                                       const auto table = CliCommandTable(*root);
                                       const auto global = CliGlobalOptions(*root);
                                       // IsMember above lets only three names through, so the last
                                       // branch can only be fish.
                                       std::cout << (options->shell == "bash"  ? Bash(table, global)
                                                     : options->shell == "zsh" ? Zsh(table, global)
                                                                               : Fish(table, global));
                                       return 0;
                                   });
                               }}};

} // namespace
