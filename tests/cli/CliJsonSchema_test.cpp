// The JSON contract of kestrova-cli: each command's document against a small description of its keys and
// their types, so that a script written against "schema": 1 keeps working.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FakeSysfs.h"
#include "RunProgram.h"
#include "TempDir.h"
#include "WavWriter.h"

namespace {

using nlohmann::json;

// The type a key must have: "number", "integer", "string", "bool", "array", "object", "address" (the one
// address object), or "a|b" for either.
using Shape = std::map<std::string, std::string>;

bool HasType(const json& value, const std::string& type) {
    if (type == "number") return value.is_number();
    if (type == "integer") return value.is_number_integer();
    if (type == "string") return value.is_string();
    if (type == "bool") return value.is_boolean();
    if (type == "array") return value.is_array();
    if (type == "object") return value.is_object();
    if (type == "null") return value.is_null();
    if (type == "address") {
        if (!value.is_object() || value.size() != 4) return false;
        for (const char* key : {"host", "channel", "target", "lun"})
            if (!value.contains(key) || !value[key].is_number_integer()) return false;
        return true;
    }
    const size_t bar = type.find('|');
    return bar != std::string::npos &&
           (HasType(value, type.substr(0, bar)) || HasType(value, type.substr(bar + 1)));
}

void ExpectShape(const json& object, const Shape& shape, const std::string& where) {
    ASSERT_TRUE(object.is_object()) << where << ": " << object.dump();
    for (const auto& [key, type] : shape) {
        ASSERT_TRUE(object.contains(key)) << where << " has no \"" << key << "\": " << object.dump();
        EXPECT_TRUE(HasType(object[key], type))
            << where << "." << key << " is not " << type << ": " << object[key].dump();
    }
}

const Shape kSampler = {
    {"model", "string"}, {"name", "string"}, {"address", "address"}, {"how", "string"}, {"emulated", "bool"}};
const Shape kHeader = {{"number", "integer"},   {"name", "string"},     {"bits", "integer"},
                       {"channels", "integer"}, {"rate", "integer"},    {"frames", "integer"},
                       {"root_key", "integer"}, {"fine_tune", "number"}};

struct Case {
    const char* name;
    std::vector<std::string> args; // after the command's emulated bus and memory
    Shape top;
    const char* listKey; // a list whose items have the shape below, or nullptr
    Shape item;
};

class CliJsonSchemaTest : public ::testing::Test {
  protected:
    kestrova::test::TempDir home;
    std::string files = home.File("files");
    std::string memory = home.File("memory");

    void SetUp() override {
        mkdir(files.c_str(), 0700);
        kestrova::test::WavLayout layout;
        layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 2000));
        layout.withSmpl = true;
        layout.unityNote = 60;
        layout.loopCount = 1;
        layout.loopEnd = 2000;
        kestrova::test::WriteFile(files + "/tone.wav", kestrova::test::BuildWav(layout));
    }

    kestrova::test::ProgramRun Cli(const std::vector<std::string>& args) {
        return kestrova::test::RunProgram(KESTROVA_CLI_PATH, args, {{{"XDG_CONFIG_HOME", home.Path()}}, {}});
    }
    std::vector<std::string> Bus(const char* command) {
        return {command, "--emulate", "0:5=A3000+samples=16", "--emulate-memory", memory};
    }

    void Check(const std::vector<std::string>& args, const Case& c) {
        SCOPED_TRACE(c.name);
        const auto run = Cli(args);
        const json doc = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << run.out << run.err;
        EXPECT_EQ(doc.value("schema", 0), 1) << run.out;
        ExpectShape(doc, c.top, c.name);
        if (c.listKey == nullptr) return;
        ASSERT_TRUE(doc[c.listKey].is_array()) << doc.dump();
        ASSERT_FALSE(doc[c.listKey].empty()) << c.name << " lists nothing: " << doc.dump();
        for (const json& item : doc[c.listKey])
            ExpectShape(item, c.item, std::string(c.name) + "." + c.listKey + "[]");
    }
};

TEST_F(CliJsonSchemaTest, EveryCommandMatchesItsDescription) {
    const std::string tone = files + "/tone.wav";
    // send first: the later commands find the sample in the emulated memory.
    const Case memoryCases[] = {
        {"send",
         {tone},
         {{"outcome", "string"}, {"sampler", "object"}, {"sent", "array"}, {"remaining", "array"}},
         "sent",
         {{"number", "integer"}, {"name", "string"}, {"path", "string"}}},
        {"list",
         {},
         {{"outcome", "string"}, {"sampler", "object"}, {"samples", "array"}},
         "samples",
         kHeader},
        {"receive",
         {"1", "-o", home.Path()},
         {{"outcome", "string"}, {"received", "array"}, {"skipped", "array"}},
         "received",
         {{"number", "integer"}, {"path", "string"}}},
        {"rename",
         {"1", "Renamed"},
         {{"outcome", "string"}, {"number", "integer"}, {"name", "string"}},
         nullptr,
         {}},
        {"delete", {"1"}, {{"outcome", "string"}, {"deleted", "array"}, {"skipped", "array"}}, nullptr, {}},
        {"find",
         {},
         {{"found", "bool"}, {"sampler", "object"}, {"settings", "string"}, {"remembered", "bool"}},
         nullptr,
         {}},
    };
    for (const Case& c : memoryCases) {
        std::vector<std::string> args = Bus(c.name);
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--json");
        Check(args, c);
        const auto doc = json::parse(Cli(args).out, nullptr, false);
        if (doc.contains("sampler")) ExpectShape(doc["sampler"], kSampler, std::string(c.name) + ".sampler");
    }

    const Case fileCases[] = {
        {"info",
         {"info", tone, "--json"},
         {{"rows", "array"}, {"samples", "array"}, {"files", "array"}, {"caption", "string"}},
         "samples",
         {{"number", "integer"},
          {"name", "string"},
          {"root_key", "integer"},
          {"note", "string"},
          {"fine_cents", "number"},
          {"fine_steps", "integer"},
          {"rate", "integer"},
          {"channels", "integer"},
          {"bits", "integer"},
          {"loop", "null|object"},
          {"valid", "bool"},
          {"invalid_reason", "null|string"},
          {"seconds", "number"},
          {"kbytes", "number"},
          {"frames", "integer"},
          {"low_key", "integer"},
          {"high_key", "integer"},
          {"path", "string"},
          {"converted", "null|object"}}},
        {"tune", {"tune", tone, "--json"}, {{"results", "array"}}, "results", {{"path", "string"}}},
        {"scan",
         {"scan", "--emulate", "0:0=disk,0:5=A3000", "--json"},
         {{"devices", "array"}},
         "devices",
         {{"address", "address"},
          {"node", "string"},
          {"type", "integer"},
          {"type_name", "string"},
          {"vendor", "string"},
          {"product", "string"},
          {"revision", "string"},
          {"accessible", "bool"},
          {"error", "string"}}},
        {"usage error",
         {"send", "--no-such-option", "--json"},
         {{"outcome", "string"}, {"error", "string"}, {"message", "string"}},
         nullptr,
         {}},
    };
    for (const Case& c : fileCases)
        Check(c.args, c);

    // The loop of the test file, typed.
    const json info = json::parse(Cli({"info", tone, "--json"}).out);
    ExpectShape(info["samples"][0]["loop"], {{"mode", "string"}, {"start", "integer"}, {"end", "integer"}},
                "info.samples[].loop");

    kestrova::test::FakeSysfs tree;
    tree.LoadSg();
    tree.AddHost(1, "aic7xxx");
    tree.AddDevice(1, 0, 5, 0, 3, "YAMAHA", "Sampler A3000", 0, 0666);
    Check({"doctor", "--json", "--sys-root", tree.Sys(), "--dev-root", tree.Dev()},
          {"doctor",
           {},
           {{"adapters", "array"}, {"findings", "array"}, {"sampler_ready", "bool"}, {"udev_rule", "string"}},
           "adapters",
           {{"host", "integer"}, {"driver", "string"}, {"devices", "array"}}});
    const json doctor =
        json::parse(Cli({"doctor", "--json", "--sys-root", tree.Sys(), "--dev-root", tree.Dev()}).out);
    ExpectShape(doctor["adapters"][0]["devices"][0],
                {{"address", "address"}, {"node", "string"}, {"may_open", "bool"}},
                "doctor.adapters[].devices[]");
}

// An entry the sampler cannot take says why, in the table under its row and in the JSON.
TEST_F(CliJsonSchemaTest, InfoGivesTheReasonOfAnInvalidEntry) {
    kestrova::test::WavLayout layout;
    layout.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 100));
    layout.channels = 0;
    kestrova::test::WriteFile(files + "/none.wav", kestrova::test::BuildWav(layout));
    const std::string path = files + "/none.wav";
    const auto text = Cli({"info", path});
    // The converter could not read it either: its words follow the rule the file breaks.
    EXPECT_NE(
        text.out.find("\n     invalid: 0 channels (1 or 2 needed); the converter says it cannot be read: "),
        std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\nNot ready to send: 1 of 1 sample(s) cannot go to the sampler"),
              std::string::npos)
        << text.out;
    const json doc = json::parse(Cli({"info", path, "--json"}).out);
    EXPECT_EQ(doc["samples"][0]["valid"], false);
    EXPECT_EQ(doc["samples"][0]["invalid_reason"].get<std::string>().rfind("0 channels (1 or 2 needed); ", 0),
              0u);
    // Without conversion the rule alone is the reason.
    const json off = json::parse(Cli({"info", path, "--json", "--no-convert"}).out);
    EXPECT_EQ(off["samples"][0]["invalid_reason"], "0 channels (1 or 2 needed)");
}

// The reason given is the one that holds: with conversion on, 24 bits and six channels are no reason,
// the missing mix-down is; a format tag the converter cannot read either is not "turn on conversion".
TEST_F(CliJsonSchemaTest, TheReasonOfAnInvalidEntryIsTheOneThatHolds) {
    kestrova::test::WavLayout six;
    six.channels = 6;
    six.bitsPerSample = 24;
    six.data.assign(size_t(6) * 3 * 100, 0);
    kestrova::test::WriteFile(files + "/six.wav", kestrova::test::BuildWav(six));
    kestrova::test::WavLayout tag;
    tag.formatTag = 0x1234;
    tag.data = kestrova::test::Pcm16(kestrova::test::Sine(440, 44100, 100));
    kestrova::test::WriteFile(files + "/tag.wav", kestrova::test::BuildWav(tag));
    const json on = json::parse(Cli({"info", files + "/six.wav", files + "/tag.wav", "--json"}).out);
    ASSERT_EQ(on["samples"].size(), 2u);
    const std::string sixWhy = on["samples"][0]["invalid_reason"];
    EXPECT_NE(sixWhy.find("choose a mix-down"), std::string::npos) << sixWhy;
    EXPECT_EQ(sixWhy.find("24 bits"), std::string::npos) << sixWhy;
    const std::string tagWhy = on["samples"][1]["invalid_reason"];
    EXPECT_EQ(tagWhy.rfind("format tag 0x1234, not PCM; the converter says it cannot be read", 0), 0u)
        << tagWhy;
    EXPECT_EQ(tagWhy.find("turn on conversion"), std::string::npos) << tagWhy;
    // The row says the same.
    const auto text = Cli({"info", files + "/six.wav"});
    EXPECT_NE(text.out.find("invalid: cannot be sent: it has 6 channels"), std::string::npos) << text.out;

    const json off =
        json::parse(Cli({"info", files + "/six.wav", files + "/tag.wav", "--json", "--no-convert"}).out);
    EXPECT_EQ(off["samples"][0]["invalid_reason"], "24 bits (16 needed), 6 channels (1 or 2 needed)");
    EXPECT_EQ(off["samples"][1]["invalid_reason"],
              "format tag 0x1234, not PCM (turn on conversion, or convert it "
              "to PCM)");
}

} // namespace
