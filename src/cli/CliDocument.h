#pragma once

#include <string>
#include <vector>

#include "cli/CliJsonTypes.h"
#include "cli/CliResult.h"

// The one JSON document a command prints under --json, success or failure: "schema" and "command"
// first, then "outcome", "error", "advice", "advice_text", "message" and "problems", then the command's
// own keys in the order they are set. share/kestrova-cli.schema.json describes every document.
class CliDocument {
  public:
    explicit CliDocument(const std::string& command);

    CliJson& operator[](const char* key) { return m_json[key]; }
    CliJson& Json() { return m_json; }

    // The outcome and, when it is not completed, the error and advice codes and words, the SMDI reply
    // and the rejection.
    void SetResult(const CliResult& result);
    void AddProblem(const CliProblem& problem);
    void AddProblems(const std::vector<CliProblem>& problems);
    size_t ProblemCount() const { return m_json["problems"].size(); }

    std::string Text() const;
    // The document and a line break on standard output.
    void Print() const;

  private:
    CliJson m_json;
};

// The keys that every document starts with, for a command that writes its document piece by piece:
// "{", "schema" and "command" (with a comma after them).
std::string CliDocumentHead(const std::string& command);
// The result keys of a document written piece by piece, each on its own line and indented by 2, without
// a comma after the last.
std::string CliDocumentResultKeys(const CliResult& result, const std::vector<CliProblem>& problems);

// `value` as JsonText writes it, with every line after the first indented by `indent` more spaces: a
// part of a document written piece by piece.
std::string CliJsonPart(const CliJson& value, int indent);
