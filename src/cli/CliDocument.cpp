#include "cli/CliDocument.h"

#include <cstdio>
#include <iostream>

#include "cli/CliOutput.h"
#include "cli/CliReply.h"

namespace {

void FillResult(CliJson& json, const CliResult& r) {
    json["outcome"] = CliOutcomeName(r.outcome);
    json["error"] = r.Completed() || r.error.empty() ? CliJson(nullptr) : CliJson(r.error);
    json["advice"] = r.Completed() || r.advice.empty() ? CliJson(nullptr) : CliJson(r.advice);
    json["advice_text"] = r.Completed() || r.adviceText.empty() ? CliJson(nullptr) : CliJson(r.adviceText);
    json["message"] = r.message;
    if (r.code != 0) {
        json["code"] = r.code;
        json["reply"] = CliReplyJson(r.code);
    }
    if (r.rejection != 0 || r.rejectionSub != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%04x/%04x", unsigned(r.rejection), unsigned(r.rejectionSub));
        json["rejection"] = text;
    }
}

} // namespace

CliDocument::CliDocument(const std::string& command)
    : m_json{{"schema", kCliJsonSchema}, {"command", command}} {
    FillResult(m_json, CliResult{});
    m_json["problems"] = CliJson::array();
}

void CliDocument::SetResult(const CliResult& result) {
    m_json.erase("code");
    m_json.erase("reply");
    m_json.erase("rejection");
    FillResult(m_json, result);
}

void CliDocument::AddProblem(const CliProblem& problem) {
    m_json["problems"].push_back(ProblemJson(problem));
}

void CliDocument::AddProblems(const std::vector<CliProblem>& problems) {
    for (const CliProblem& p : problems)
        AddProblem(p);
}

std::string CliDocument::Text() const {
    return JsonText(m_json);
}

void CliDocument::Print() const {
    std::cout << Text() << "\n";
}

std::string CliDocumentHead(const std::string& command) {
    return "{\n  \"schema\": " + std::to_string(kCliJsonSchema) + ",\n  \"command\": " + JsonString(command) +
           ",\n";
}

std::string CliDocumentResultKeys(const CliResult& result, const std::vector<CliProblem>& problems) {
    CliJson keys = CliJson::object();
    FillResult(keys, result);
    keys["problems"] = CliJson::array();
    for (const CliProblem& p : problems)
        keys["problems"].push_back(ProblemJson(p));
    std::string text;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!text.empty()) text += ",\n";
        text += "  " + JsonString(it.key()) + ": " + CliJsonPart(it.value(), 2);
    }
    return text;
}

std::string CliJsonPart(const CliJson& value, int indent) {
    const std::string text = JsonText(value);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    const std::string pad(size_t(indent), ' ');
    for (char c : text) {
        out += c;
        if (c == '\n') out += pad;
    }
    return out;
}
