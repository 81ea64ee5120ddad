/*
 * Checks a udev rule file without udev or a device. ReadRules splits each rule line into its keys,
 * Apply evaluates them against a made-up device event, and the test compares the resulting
 * assignments for a table of devices. Text that the reader cannot parse, and a == key that Apply
 * does not know, are reported as test failures, so a rule that outgrows this small evaluator is
 * noticed.
 */
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// One key of a rule line: KEY{attr}=="value" (a match) or KEY="value" (an assignment).
struct RuleKey {
    std::string key;
    std::string attr;
    std::string op;
    std::string value;
};

std::vector<std::vector<RuleKey>> ReadRules(const std::string& path) {
    // A file that cannot be opened yields no rules, which the test catches by requiring exactly
    // one.
    std::ifstream in(path);
    std::vector<std::vector<RuleKey>> rules;
    // The groups are key, attribute, operator and value. ATTRS{type}=="3", gives ATTRS, type, ==
    // and 3, and the match takes in the comma; a key without braces leaves the attribute empty.
    const std::regex keyPattern(R"re(\s*([A-Z]+)(?:\{([^}]*)\})?\s*(==|!=|\+=|:=|=)\s*"([^"]*)"\s*(,|$))re");
    for (std::string line; std::getline(in, line);) {
        // A comment is recognised only by a # in the first column.
        if (line.empty() || line[0] == '#') continue;
        std::vector<RuleKey> keys;
        auto begin = std::sregex_iterator(line.begin(), line.end(), keyPattern);
        size_t consumed = 0;
        for (auto it = begin; it != std::sregex_iterator(); ++it) {
            // The iterator searches, so it would silently skip text that does not fit the pattern.
            // Requiring each match to start where the last one ended exposes such a gap.
            EXPECT_EQ(size_t(it->position()), consumed) << "unreadable text in: " << line;
            consumed = size_t(it->position() + it->length());
            keys.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
        }
        // Catches unread text after the last key, and lines without a single readable key.
        EXPECT_EQ(consumed, line.size()) << "unreadable text in: " << line;
        rules.push_back(keys);
    }
    return rules;
}

// A device event as udev sees it: the device's subsystem and the subsystems and attributes of it and its
// parents (the scsi_device parent of an sg node holds type and vendor).
struct FakeEvent {
    std::string subsystem;
    std::vector<std::string> parentSubsystems;
    std::map<std::string, std::string> parentAttrs;
};

// udev ignores trailing blanks of an attribute value unless the pattern has some.
std::string TrimRight(std::string text) {
    // "YAMAHA  " becomes "YAMAHA", while blanks at the front or in the middle stay.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

bool Glob(const std::string& pattern, const std::string& text) {
    // fnmatch has to match the whole text, so the pattern YAMAHA rejects YAMAHAX unless it ends in
    // a wildcard.
    return fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
}

// The assignments of every rule that matches, or an empty map.
std::map<std::string, std::string> Apply(const std::vector<std::vector<RuleKey>>& rules,
                                         const FakeEvent& event) {
    std::map<std::string, std::string> assigned;
    for (const auto& rule : rules) {
        bool matches = true;
        for (const auto& k : rule) {
            // Only == keys decide whether the rule matches; assignments are applied in the second
            // loop, once all keys have been checked.
            if (k.op != "==") continue;
            if (k.key == "SUBSYSTEM") {
                matches = matches && Glob(k.value, event.subsystem);
            } else if (k.key == "SUBSYSTEMS") {
                bool any = false;
                // One fitting parent is enough, and an event without parents never matches.
                for (const auto& s : event.parentSubsystems)
                    any = any || Glob(k.value, s);
                matches = matches && any;
            } else if (k.key == "ATTRS") {
                auto it = event.parentAttrs.find(k.attr);
                // A missing attribute fails the match even for the pattern *.
                matches = matches && it != event.parentAttrs.end() && Glob(k.value, TrimRight(it->second));
            } else {
                ADD_FAILURE() << "key not understood by this test: " << k.key;
                matches = false;
            }
        }
        if (!matches) continue;
        for (const auto& k : rule) {
            // Rules are applied in file order, so a later = replaces an earlier value, while +=
            // appends after a blank: a and then b gives "a b".
            if (k.op == "=") assigned[k.key] = k.value;
            if (k.op == "+=") assigned[k.key] += (assigned[k.key].empty() ? "" : " ") + k.value;
        }
    }
    return assigned;
}

// The user at the seat gets the node through logind (uaccess), the group audio keeps it for remote use.
TEST(UdevRuleTest, OnlyTheSgNodeOfAYamahaProcessorGoesToTheSeatAndTheGroupAudio) {
    const auto rules = ReadRules(KESTROVA_UDEV_RULE);
    // The expected values below describe a single rule, so a second one stops the test here.
    ASSERT_EQ(rules.size(), 1u);
    struct Case {
        const char* name;
        FakeEvent event;
        bool granted;
    } cases[] = {
        {"sampler sg node", {"scsi_generic", {"scsi", "pci"}, {{"type", "3"}, {"vendor", "YAMAHA  "}}}, true},
        {"sampler behind USB",
         {"scsi_generic", {"scsi", "usb", "pci"}, {{"type", "3"}, {"vendor", "YAMAHA  "}}},
         true},
        {"Yamaha CD writer", {"scsi_generic", {"scsi"}, {{"type", "5"}, {"vendor", "YAMAHA  "}}}, false},
        {"Yamaha disk", {"scsi_generic", {"scsi"}, {{"type", "0"}, {"vendor", "YAMAHA"}}}, false},
        {"processor of another vendor",
         {"scsi_generic", {"scsi"}, {{"type", "3"}, {"vendor", "ROLAND  "}}},
         false},
        {"longer vendor name", {"scsi_generic", {"scsi"}, {{"type", "3"}, {"vendor", "YAMAHAX "}}}, false},
        {"block node of the same device",
         {"block", {"scsi"}, {{"type", "3"}, {"vendor", "YAMAHA  "}}},
         false},
        {"no type attribute", {"scsi_generic", {"scsi"}, {{"vendor", "YAMAHA  "}}}, false},
    };
    for (const auto& c : cases) {
        auto assigned = Apply(rules, c.event);
        if (c.granted) {
            EXPECT_EQ(assigned["GROUP"], "audio") << c.name;
            EXPECT_EQ(assigned["MODE"], "0660") << c.name;
            EXPECT_EQ(assigned["TAG"], "uaccess") << c.name;
            // The lookups above can insert only these three names, so a size of 3 shows that the
            // rule assigns nothing else.
            EXPECT_EQ(assigned.size(), 3u) << c.name;
        } else {
            EXPECT_TRUE(assigned.empty()) << c.name;
        }
    }
}

} // namespace
