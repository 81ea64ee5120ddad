#pragma once

#include <string>

// Why a path gives no entry in the transfer list, said for a person: what is wrong and what to do.
// The list itself skips such files without a word; info and tune name them with this text.
std::string WhyNotReadable(const std::string& path);
