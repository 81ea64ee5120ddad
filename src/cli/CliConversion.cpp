#include "cli/CliConversion.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "base/AsciiText.h"
#include "base/CancelToken.h"
#include "cli/CliCancel.h"
#include "cli/CliPlatform.h"

#include "samples/CSampleList.h"
#include "samples/SampleEntry.h"

// The outcome of ParseMixDown is not looked at: the option parser lets only mono, stereo and
// average through, and without the option the word is "none".
ConvertSettings SettingsFrom(const CliConvertOptions& options) {
    ConvertSettings settings;
    settings.m_bEnabled = !options.noConvert;
    settings.m_nTargetRate = options.rate;
    ParseMixDown(options.mixdown, settings.m_eMixDown);
    settings.m_bNormalise = options.normalize;
    return settings;
}

void AddConvertOptions(CLI::App* command, CliConvertOptions& options) {
    command->add_flag("--no-convert", options.noConvert,
                      "Take files only as the sampler can take them (16-bit WAV); convert nothing");
    command
        ->add_option("--rate", options.rate,
                     "Send converted files at no more than HZ (2000-48000; default: the file's rate up to "
                     "48 kHz). Also resamples 16-bit WAV files above HZ")
        ->check(CLI::Range(kMinTargetRate, kMaxTargetRate))
        ->type_name("HZ");
    command
        ->add_option("--mixdown", options.mixdown,
                     "Mix files of more than two channels down to mono or stereo by their speaker layout, "
                     "or average every channel alike into mono (for files that name no layout)")
        ->check(CLI::IsMember({"mono", "stereo", "average"}))
        ->type_name("MODE");
    command->add_flag("--normalize", options.normalize,
                      "Lower the level of a converted file that would clip (float files above full scale) "
                      "instead of clipping it");
}

// The converter is built on m_cache, so the class must keep m_cache declared before m_converter.
// Without a terminal m_progress stays empty, and Convert takes that as the sign to draw nothing.
CliConversion::CliConversion(const CliConvertOptions& options, std::FILE* barStream)
    : m_options(options), m_converter(SettingsFrom(options), m_cache) {
    if (!barStream || !CliIsTerminal(barStream)) return;
    // Only a terminal gets the bar; a pipe or a log file stays clean.
    m_progress = [barStream](const std::string& path, uint64_t done, uint64_t total) {
        const int width = 30;
        // For 50 of 200 frames this is lround(7.5) = 8 of 30 marks, shown with 25%.
        const int filled = total ? int(std::lround(double(done) / double(total) * width)) : 0;
        std::string name = path.substr(path.find_last_of('/') + 1);
        // A long name is cut to 29 bytes and three dots, 32 in all, so that the bar behind it
        // keeps its column.
        if (name.size() > 32) name = name.substr(0, 29) + "...";
        if (total == 0) {
            // A stream whose length is known only at its end: how far it has come.
            std::fprintf(barStream, "\rConverting %-32s %12llu frames read", name.c_str(),
                         static_cast<unsigned long long>(done));
            std::fflush(barStream);
            return;
        }
        std::fprintf(barStream, "\rConverting %-32s [%s%s] %3d%%", name.c_str(),
                     std::string(size_t(std::min(filled, width)), '#').c_str(),
                     std::string(size_t(width - std::min(filled, width)), '.').c_str(),
                     total ? int(100.0 * double(done) / double(total)) : 0);
        // The end is recognised by done reaching total. No newline is written: the cursor goes
        // back to the start of the line for whatever is printed next.
        if (done >= total) std::fprintf(barStream, "\r%*s\r", 80, "");
        std::fflush(barStream);
    };
}

// The list receives a pointer into this object, so this object must live for as long as the list
// may convert. With --no-convert neither the list nor Ctrl-C handling is touched.
void CliConversion::Attach(CSampleList& list) {
    if (!Enabled()) return;
    list.SetConverter(&m_bridge);
    // Ctrl-C during a conversion stops it and removes its temporary file; a second one ends at once.
    ArmCliCancel();
}

bool CliConversion::CBarConverter::Convert(const std::string& path, const SampleEntry* wave,
                                           ConvertedSample& out) {
    if (!m_owner.m_converter.NeedsConversion(wave)) return false;
    ConversionResult result;
    if (m_owner.m_progress) {
        auto bar = m_owner.m_progress;
        result = m_owner.m_converter.Prepare(
            path, &CliCancelToken(), [bar, path](uint64_t done, uint64_t total) { bar(path, done, total); });
        bar(path, 1, 1);
    } else {
        result = m_owner.m_converter.Prepare(path, &CliCancelToken());
    }
    return TakeConversion(result, out);
}

namespace {

// The CLI's words for what to do: its options.
std::string CliAdvice(ConversionAdvice advice) {
    // Advice that no option of the command line can fulfil adds nothing to the message.
    switch (advice) {
    case ConversionAdvice::ChooseMixDown:
        return " (--mixdown mono|stereo|average)";
    case ConversionAdvice::ChooseAverageMixDown:
        return " (--mixdown average)";
    case ConversionAdvice::FreeCacheSpace:
    case ConversionAdvice::None:
        break;
    }
    return "";
}

} // namespace

// The token counts only while conversion is enabled; with --no-convert a set token does not mean
// that a conversion was stopped.
bool CliConversion::Cancelled() const {
    return Enabled() && CliCancelToken().IsCancelled();
}

std::string CliConversion::WhySkipped(const std::string& path) const {
    const ConversionResult result = m_converter.LastResult(path);
    // For a .wav file that neither reader knows, Kestrova's own reading says more than libsndfile.
    const std::string ext = AsciiLower(path.size() >= 4 ? path.substr(path.size() - 4) : "");
    if (ext == ".wav" && result.m_eError == ConversionError::Unreadable) return "";
    return result.m_strProblem.empty() ? "" : result.m_strProblem + CliAdvice(result.m_eAdvice);
}

// Several warnings are joined in one line: "a" and "b" become "a; b". A file that was not
// converted has no notes, whatever its result says.
std::string CliConversion::Notes(const std::string& path) const {
    const ConversionResult result = m_converter.LastResult(path);
    if (!result.m_bConverted) return "";
    std::string text;
    for (const std::string& line : WarningTexts(result.m_warnings))
        text += (text.empty() ? "" : "; ") + line;
    if (result.m_warnings.m_nClipped) text += " (--normalize lowers the level instead)";
    return text;
}

nlohmann::ordered_json CliConversion::FileJson(const std::string& path, const SampleEntry* entry) const {
    if (entry && entry->IsConverted())
        return {{"from", entry->m_strConvertedFrom},
                {"to", m_converter.LastResult(path).m_sample.m_strTo},
                {"file", entry->m_strSendPath}};
    return nullptr;
}
