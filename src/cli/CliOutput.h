#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Every JSON document the CLI prints, indented by 2. File names need not be UTF-8: bytes that are not
// become U+FFFD instead of ending the program.
std::string JsonText(const nlohmann::json& document);
std::string JsonText(const nlohmann::ordered_json& document);
// The version of the JSON documents' layout: every document carries it as "schema". It grows when a key
// changes its meaning or type or goes away; new keys may come without it.
inline constexpr int kCliJsonSchema = 2;
// A SCSI address as every document gives it: {"host", "channel", "target", "lun"}.
nlohmann::ordered_json AddressJson(int host, int channel, int target, int lun);

// Flushes and closes standard output: a result that did not reach its file is a failure. Returns
// `status`, or 1 after "kestrova-cli: cannot write the results: REASON" on standard error.
int CliFinishOutput(int status);

// One text as a JSON string, quotes included, by the same rules: for documents written piece by piece.
std::string JsonString(const std::string& text);

// A file name or message for a terminal: control characters (newline, escape, C1 codes) and bytes that are
// not UTF-8 are written as \n, \t, \r or \xNN, so nothing a file is called can move the cursor or
// change the colours.
// A message of several lines keeps its line breaks with `keepLineBreaks`.
std::string PrintableText(const std::string& text, bool keepLineBreaks = false);
