#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "cli/CliCommand.h"
#include "cli/CliCommandTable.h"
#include "samples/NoteNames.h"

namespace {

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// The first sentence of a description, on one line, punctuation kept (each shell quotes it its way).
std::string Summary(const std::string& text) {
    std::string out = text.substr(0, text.find(". "));
    for (char& c : out)
        if (c == '\n') c = ' ';
    return out;
}

// `text` as one single-quoted word of sh, bash and zsh.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// What a value completes to, by the name of the value.
struct ValueCompletion {
    enum Kind { None, Files, Dirs, Words } kind = None;
    std::vector<std::string> words;
};

ValueCompletion CompletionOf(const std::string& value) {
    if (value == "FILE" || value == "files" || value == "DEVICE") return {ValueCompletion::Files, {}};
    if (value == "DIR") return {ValueCompletion::Dirs, {}};
    if (value == "MODE") return {ValueCompletion::Words, {"mono", "stereo", "average"}};
    if (value == "BUS") return {ValueCompletion::Words, {"A3000", "A4000", "A5000", "disk"}};
    if (value == "HZ") return {ValueCompletion::Words, {"22050", "32000", "44100", "48000"}};
    if (value == "SHELL") return {ValueCompletion::Words, {"bash", "zsh", "fish"}};
    if (value == "NOTE") {
        ValueCompletion notes{ValueCompletion::Words, {}};
        for (int key = 0; key <= 127; ++key)
            notes.words.push_back(NoteName(key));
        return notes;
    }
    return {};
}

bool TakesFiles(const CliCommandInfo& command) {
    for (const auto& o : command.options)
        if (o.positional && CompletionOf(o.value).kind == ValueCompletion::Files) return true;
    return false;
}

std::string BashReply(const ValueCompletion& c) {
    switch (c.kind) {
    case ValueCompletion::Files:
        return "_kestrova_cli_reply files";
    case ValueCompletion::Dirs:
        return "_kestrova_cli_reply dirs";
    case ValueCompletion::Words:
        return "_kestrova_cli_reply words " + ShellQuoted(Join(c.words));
    case ValueCompletion::None:
        break;
    }
    return "COMPREPLY=()";
}

std::string Bash(const std::vector<CliCommandInfo>& table, const std::vector<CliOptionInfo>& global) {
    std::vector<std::string> top;
    top.reserve(table.size());
    for (const auto& c : table)
        top.push_back(c.name);
    for (const auto& o : global)
        top.insert(top.end(), o.names.begin(), o.names.end());
    // mapfile: a file name is one reply whatever spaces or wildcards it holds.
    std::string s =
        "# bash completion for kestrova-cli (made by kestrova-cli completions bash)\n"
        "_kestrova_cli_reply() {\n"
        "    case $1 in\n"
        "    files) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
        "    dirs) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- \"$cur\") ;;\n"
        "    words) mapfile -t COMPREPLY < <(compgen -W \"$2\" -- \"$cur\") ;;\n"
        "    esac\n"
        "}\n"
        "_kestrova_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n"
        "    COMPREPLY=()\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in -*) ;; *) command=${COMP_WORDS[i]}; break ;; esac\n"
        "    done\n"
        "    local options= files=\n"
        "    case $command in\n"
        "    '') _kestrova_cli_reply words " +
        ShellQuoted(Join(top)) + "; return ;;\n";
    for (const auto& c : table) {
        std::vector<std::string> options;
        for (const auto& o : global)
            options.insert(options.end(), o.names.begin(), o.names.end());
        std::string values;
        for (const auto& o : c.options) {
            if (o.positional) continue;
            options.insert(options.end(), o.names.begin(), o.names.end());
            if (o.value.empty()) continue;
            std::string names;
            for (const auto& n : o.names)
                names += (names.empty() ? "" : "|") + n;
            values += "        " + names + ") " + BashReply(CompletionOf(o.value)) + "; return ;;\n";
        }
        s += "    " + c.name + ")\n        case $prev in\n" + values +
             "        esac\n        options=" + ShellQuoted(Join(options)) +
             (TakesFiles(c) ? " files=1" : "") + " ;;\n";
    }
    s += "    *) return ;;\n"
         "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        _kestrova_cli_reply words \"$options\"\n"
         "    elif [[ -n $files ]]; then\n"
         "        _kestrova_cli_reply files\n"
         "    fi\n"
         "}\n"
         "complete -F _kestrova_cli kestrova-cli\n";
    return s;
}

// An _arguments description in brackets: backslashes and brackets escaped.
std::string ZshDescription(const std::string& text) {
    std::string out;
    for (char c : Summary(text)) {
        if (c == '\\' || c == '[' || c == ']') out += '\\';
        out += c;
    }
    return out;
}

std::string ZshAction(const CliOptionInfo& o) {
    const ValueCompletion c = CompletionOf(o.value);
    switch (c.kind) {
    case ValueCompletion::Files:
        return ":" + o.value + ":_files";
    case ValueCompletion::Dirs:
        return ":" + o.value + ":_files -/";
    case ValueCompletion::Words:
        return ":" + o.value + ":(" + Join(c.words) + ")";
    case ValueCompletion::None:
        break;
    }
    return ":" + o.value + ": ";
}

std::string ZshSpec(const CliOptionInfo& o) {
    const std::string rest =
        "[" + ZshDescription(o.description) + "]" + (o.value.empty() ? "" : ZshAction(o));
    if (o.names.size() == 1) return ShellQuoted(o.names[0] + rest);
    std::string names;
    for (const auto& n : o.names)
        names += (names.empty() ? "" : ",") + n;
    return ShellQuoted("(" + Join(o.names) + ")") + "{" + names + "}" + ShellQuoted(rest);
}

std::string Zsh(const std::vector<CliCommandInfo>& table, const std::vector<CliOptionInfo>& global) {
    std::string s =
        "#compdef kestrova-cli\n# zsh completion for kestrova-cli (made by kestrova-cli completions "
        "zsh)\n_kestrova-cli() {\n    local -a commands\n    commands=(\n";
    for (const auto& c : table)
        s += "        " + ShellQuoted(c.name + ":" + Summary(c.description)) + "\n";
    s += "    )\n    local context state line\n    _arguments -C \\\n";
    for (const auto& o : global)
        s += "        " + ZshSpec(o) + " \\\n";
    s += "        '1:command:->command' '*::argument:->argument'\n"
         "    case $state in\n"
         "    command) _describe command commands ;;\n"
         "    argument)\n"
         "        case $words[1] in\n";
    for (const auto& c : table) {
        s += "        " + c.name + ") _arguments";
        for (const auto& o : c.options)
            if (!o.positional) s += " \\\n            " + ZshSpec(o);
        if (TakesFiles(c)) s += " \\\n            '*:file:_files'";
        s += " ;;\n";
    }
    s += "        esac ;;\n    esac\n}\n_kestrova-cli \"$@\"\n";
    return s;
}

// A fish string in single quotes: backslashes and quotes escaped.
std::string FishQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string Fish(const std::vector<CliCommandInfo>& table, const std::vector<CliOptionInfo>& global) {
    std::string s = "# fish completion for kestrova-cli (made by kestrova-cli completions fish)\n"
                    "complete -c kestrova-cli -f\n";
    auto option = [](const std::string& condition, const CliOptionInfo& o) {
        std::string line = "complete -c kestrova-cli -n " + FishQuoted(condition);
        for (const auto& n : o.names)
            line += n.rfind("--", 0) == 0 ? " -l " + n.substr(2) : " -s " + n.substr(1);
        if (!o.value.empty()) {
            const ValueCompletion c = CompletionOf(o.value);
            if (c.kind == ValueCompletion::Files) line += " -r -F";
            if (c.kind == ValueCompletion::Dirs) line += " -r -f -a '(__fish_complete_directories)'";
            if (c.kind == ValueCompletion::Words) line += " -r -f -a " + FishQuoted(Join(c.words));
            if (c.kind == ValueCompletion::None) line += " -r -f";
        }
        return line + " -d " + FishQuoted(Summary(o.description)) + "\n";
    };
    for (const auto& o : global)
        s += option("true", o);
    for (const auto& c : table)
        s += "complete -c kestrova-cli -n '__fish_use_subcommand' -a " + c.name + " -d " +
             FishQuoted(Summary(c.description)) + "\n";
    for (const auto& c : table) {
        const std::string condition = "__fish_seen_subcommand_from " + c.name;
        for (const auto& o : c.options)
            if (!o.positional) s += option(condition, o);
        if (TakesFiles(c)) s += "complete -c kestrova-cli -n " + FishQuoted(condition) + " -F\n";
    }
    return s;
}

struct CompletionOptions {
    std::string shell;
};

CliCommandRegistrar completionsCommand{
    {"completions", [](CLI::App& app) {
         auto options = std::make_shared<CompletionOptions>();
         auto* command = app.add_subcommand("completions", "Print the completion script of a shell");
         command->group(""); // for packagers, not in --help
         command->add_option("SHELL", options->shell, "bash, zsh or fish")
             ->required()
             ->check(CLI::IsMember({"bash", "zsh", "fish"}));
         CLI::App* root = &app;
         return std::function<int()>([options, root] {
             const auto table = CliCommandTable(*root);
             const auto global = CliGlobalOptions(*root);
             std::cout << (options->shell == "bash"  ? Bash(table, global)
                           : options->shell == "zsh" ? Zsh(table, global)
                                                     : Fish(table, global));
             return 0;
         });
     }}};

} // namespace
