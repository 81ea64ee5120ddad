#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliForward.h"
#include "convert/CSampleConverter.h"

class CSampleList;
struct SampleEntry;

struct CliConvertOptions {
    bool noConvert = false;
    uint32_t rate = 0;
    std::string mixdown = "none";
    bool normalize = false;
};

// --no-convert, --rate HZ, --mixdown mono|stereo|average and --normalize.
void AddConvertOptions(CLI::App* command, CliConvertOptions& options);

// The converter of one command: its cache, and a bar on the terminal while a file is converted.
class CliConversion {
  public:
    CliConversion(const CliConvertOptions& options, std::FILE* barStream);

    // Converts on the way into the list unless --no-convert.
    void Attach(CSampleList& list);
    bool Enabled() const { return !m_options.noConvert; }
    // Ctrl-C stopped a conversion: the command ends with 130 once it has said what it did.
    bool Cancelled() const;
    CSampleConverter& Converter() { return m_converter; }

    // Why a file that gave no entry was left out; "" when the converter has nothing to say.
    std::string WhySkipped(const std::string& path) const;
    // What the conversion of this file changed ("" when nothing), with the option that avoids it.
    std::string Notes(const std::string& path) const;
    // The entry's "converted": {"from": the source's format, "to": what is sent, "file": the cached WAV
    // file}, or null.
    nlohmann::ordered_json FileJson(const std::string& path, const SampleEntry* entry) const;

  private:
    // The list's converter: each file is prepared with the bar drawn.
    class CBarConverter : public ISampleConverter {
      public:
        explicit CBarConverter(CliConversion& owner) : m_owner(owner) {}
        bool Convert(const std::string& path, const SampleEntry* wave, ConvertedSample& out) override;

      private:
        CliConversion& m_owner;
    };

    CliConvertOptions m_options;
    CConvertCache m_cache;
    CSampleConverter m_converter;
    CBarConverter m_bridge{*this};
    std::function<void(const std::string&, uint64_t, uint64_t)> m_progress;
};

ConvertSettings SettingsFrom(const CliConvertOptions& options);
