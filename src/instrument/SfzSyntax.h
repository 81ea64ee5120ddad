#pragma once

#include <cstddef>
#include <string>

// The lexical rules of SFZ text that the parser and Kestrova's own comment share.

// A character of an opcode's name (or of a fact's in Kestrova's comment); '$' starts a define.
bool IsSfzNameChar(char c);
// Where the value of the opcode whose '=' stands at nameEnd ends: at the next opcode, header, comment or
// directive on its line, which ends at `end`.
size_t SfzValueEnd(const std::string& text, size_t nameEnd, size_t end);
