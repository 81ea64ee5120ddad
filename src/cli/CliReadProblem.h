#pragma once

#include <string>

// Why a path gives no entry in the transfer list, said for a person: what is wrong and what to do.
// The list itself skips such files without a word; info and tune name them with this text.
std::string WhyNotReadable(const std::string& path);

// The sampler's format rules that a readable file breaks (bits, channels, rate), read from its fmt chunk;
// for a file that cannot be read, WhyNotReadable.
std::string FormatProblem(const std::string& path);
