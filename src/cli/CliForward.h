#pragma once

// CLI11's classes by name: the headers that only pass an App or an Option leave the whole of CLI11, a
// heavy header, to the files that build the command line.
namespace CLI {
class App;
class Option;
} // namespace CLI
