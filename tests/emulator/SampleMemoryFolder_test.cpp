// The emulated sampler's memory folder as a store: saves that a kill cannot tear, damaged files named
// one by one, one process at a time, and no sample dropped for want of numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "MemoryFolderHelpers.h"
#include "StoredSample.h"
#include "TempDir.h"
#include "emulator/CEmulatedBus.h"
#include "emulator/CEmulatedSampler.h"
#include "emulator/SampleMemoryFolder.h"

namespace {

namespace fs = std::filesystem;
using kestrova::test::Bytes;
using kestrova::test::FileOf;
using kestrova::test::Held;
using kestrova::test::HeldOf;
using kestrova::test::Sample;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
// A kill at each step of each save: the folder loads without complaint and holds what it held before
// the save or what the save was to leave, never a mix; the next save cleans up what the kill left.
TEST(SampleMemoryFolderStore, AKillAtAnyStepLeavesTheFolderAsBeforeOrAsAfter) {
    const auto a = Sample(1, "Plain", 2004, 3), b = Sample(2, "Loop", 1500, -9),
               c = Sample(3, "Pad", 700, 100);
    auto b2 = b;
    b2.words[10] = 12345; // the same frames, another audio
    struct Row {
        const char* what;
        std::vector<EmulatedSample> before, after;
    };
    const Row rows[] = {
        {"delete 1", {a, b}, {b}},
        {"delete 2", {a, b}, {a}},
        {"replace 2 and add 3", {a, b}, {a, b2, c}},
        {"rename 1",
         {a, b},
         {[&] {
              auto r = a;
              r.name = "Other";
              return r;
          }(),
          b}},
        {"the first save", {}, {a, b}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int finished = 0;
        for (int step = 1; step < 200 && finished == 0; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            kestrova::test::TempDir dir;
            std::string error;
            if (!row.before.empty()) {
                ASSERT_TRUE(SaveSampleMemory(row.before, dir.Path(), error)) << error;
            }
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetMemoryFolderFaultPoint(step);
                CSampleMemoryFolder folder(dir.Path());
                std::vector<EmulatedSample> loaded;
                const bool ok = folder.Load(loaded, error) &&
                                folder.Save(row.after, error) == CSampleMemoryFolder::Saved::Kept;
                _exit(ok ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == kMemoryFolderFaultExit) << code;
            if (code == 0) finished = step;

            CSampleMemoryFolder folder(dir.Path());
            std::vector<EmulatedSample> loaded;
            ASSERT_TRUE(folder.Load(loaded, error)) << error;
            EXPECT_TRUE(folder.Damaged().empty()) << folder.Damaged().front();
            const Held now = HeldOf(loaded);
            EXPECT_TRUE(now == HeldOf(row.before) || now == HeldOf(row.after));
            if (code == 0) {
                EXPECT_EQ(now, HeldOf(row.after));
            }
            // The next save that changes the folder leaves only the manifest and the files it names.
            auto next = row.after;
            next.push_back(Sample(9, "Next", 30, 4));
            ASSERT_EQ(folder.Save(next, error), CSampleMemoryFolder::Saved::Kept) << error;
            std::vector<std::string> expected = {"manifest.json"};
            for (const auto& s : next)
                expected.push_back(FileOf(dir.Path(), s.number));
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Names(dir.Path()), expected);
        }
        EXPECT_GT(finished, 4) << "the save ran to its end before the fault point was ever reached";
    }
}
#endif

TEST(SampleMemoryFolderStore, ADamagedFileIsNamedAndTheOtherSamplesLoad) {
    const auto a = Sample(1, "Plain", 400, 3), b = Sample(2, "Loop", 300, -9);
    struct Row {
        const char* what;
        std::function<void(const std::string& dir)> damage;
        const char* says;
    };
    const Row rows[] = {
        {"a byte changed",
         [](const std::string& dir) {
             std::fstream f(dir + "/" + FileOf(dir, 2), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);
             f.put('\x55');
         },
         "checksum"},
        {"the file gone", [](const std::string& dir) { fs::remove(dir + "/" + FileOf(dir, 2)); },
         "cannot be read"},
        {"another sample's file in its place",
         [](const std::string& dir) {
             // Removed first: the mingw library's overwrite_existing refuses an existing file.
             const std::string target = dir + "/" + FileOf(dir, 2);
             fs::remove(target);
             fs::copy_file(dir + "/" + FileOf(dir, 1), target);
         },
         "bytes, the manifest"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        kestrova::test::TempDir dir;
        std::string error;
        ASSERT_TRUE(SaveSampleMemory({a, b}, dir.Path(), error)) << error;
        const std::string damagedFile = FileOf(dir.Path(), 2);
        row.damage(dir.Path());
        const auto damagedBytes =
            fs::exists(dir.File(damagedFile)) ? Bytes(dir.File(damagedFile)) : std::vector<uint8_t>{};
        CSampleMemoryFolder folder(dir.Path());
        std::vector<EmulatedSample> loaded;
        ASSERT_TRUE(folder.Load(loaded, error)) << error;
        // The damaged sample keeps its number: it is there, but its words cannot be read.
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(HeldOf({loaded[0]}), HeldOf({a}));
        EXPECT_EQ(loaded[1].number, 2u);
        EXPECT_EQ(loaded[1].name, "Loop");
        EXPECT_TRUE(loaded[1].wordsPending);
        std::string why;
        EXPECT_FALSE(EmulatedSample(loaded[1]).ReadWords(why));
        ASSERT_EQ(folder.Damaged().size(), 1u);
        EXPECT_NE(folder.Damaged()[0].find("sample 2 \"Loop\""), std::string::npos) << folder.Damaged()[0];
        EXPECT_NE(folder.Damaged()[0].find(row.says), std::string::npos) << folder.Damaged()[0];
        // A save keeps the damaged entry and its file as they are: nothing is lost that could be mended.
        auto more = loaded;
        more.push_back(Sample(3, "New", 50, 1));
        ASSERT_EQ(folder.Save(more, error), CSampleMemoryFolder::Saved::Kept) << error;
        EXPECT_EQ(FileOf(dir.Path(), 2), damagedFile);
        if (!damagedBytes.empty()) {
            EXPECT_EQ(Bytes(dir.File(damagedFile)), damagedBytes);
        }
        // Until a new sample takes its number; then the damaged file, which the folder wrote, goes.
        ASSERT_EQ(folder.Save({a, Sample(2, "Again", 60, 5)}, error), CSampleMemoryFolder::Saved::Kept)
            << error;
        std::vector<EmulatedSample> again;
        ASSERT_TRUE(LoadSampleDump(dir.Path(), again, error)) << error;
        EXPECT_EQ(HeldOf(again), HeldOf({a, Sample(2, "Again", 60, 5)}));
        if (!damagedBytes.empty() && damagedFile != FileOf(dir.Path(), 1)) {
            EXPECT_FALSE(fs::exists(dir.File(damagedFile)));
        }
    }
}

TEST(SampleMemoryFolderStore, ASaveThatChangesNothingWritesNothing) {
    kestrova::test::TempDir dir;
    const auto a = Sample(1, "Plain", 400, 3);
    std::string error;
    ASSERT_TRUE(SaveSampleMemory({a}, dir.Path(), error)) << error;
    std::map<std::string, fs::file_time_type> old;
    for (const auto& name : Names(dir.Path())) {
        fs::last_write_time(dir.File(name), fs::file_time_type::clock::now() - std::chrono::hours(24));
        // As the file system keeps it (Windows: in steps of 100 ns).
        old[name] = fs::last_write_time(dir.File(name));
    }
    CSampleMemoryFolder folder(dir.Path());
    std::vector<EmulatedSample> loaded;
    ASSERT_TRUE(folder.Load(loaded, error)) << error;
    ASSERT_EQ(folder.Save(loaded, error), CSampleMemoryFolder::Saved::Kept) << error;
    for (const auto& name : Names(dir.Path()))
        EXPECT_EQ(fs::last_write_time(dir.File(name)), old[name]) << name;
}

TEST(SampleMemoryFolderStore, OneProcessAtATime) {
    kestrova::test::TempDir dir;
    std::string error;
    auto first = std::make_unique<CSampleMemoryFolder>(dir.Path());
    ASSERT_TRUE(first->Lock(false, {}, {}, error)) << error;
    CSampleMemoryFolder second(dir.Path());
    EXPECT_FALSE(second.Lock(false, {}, {}, error));
#ifndef _WIN32
    const std::string me = "in use by process " + std::to_string(getpid());
    EXPECT_NE(error.find(me), std::string::npos) << error;
#endif
    long told = -1;
    int asked = 0;
    EXPECT_FALSE(second.Lock(
        true, [&](long pid) { told = pid; }, [&] { return ++asked > 3; }, error));
    EXPECT_GT(told, 0);
    EXPECT_NE(error.find("stopped waiting"), std::string::npos) << error;
    first.reset(); // its end releases the lock
    EXPECT_TRUE(second.Lock(false, {}, {}, error)) << error;
}

// A sampler described with fewer numbers than the folder holds would drop the others, and the save at
// the end would erase them: the folder is refused and stays as it is.
TEST(SampleMemoryFolderStore, ASamplerWithFewerNumbersThanTheFolderIsRefused) {
    kestrova::test::TempDir dir;
    std::string error;
    ASSERT_TRUE(SaveSampleMemory({Sample(1, "a", 10, 1), Sample(500, "b", 10, 2)}, dir.Path(), error))
        << error;
    const auto before = Bytes(dir.File("manifest.json"));
    for (const char* description : {"0:5=A3000+samples=499", "0:5=A3000"}) {
        SCOPED_TRACE(description);
        CEmulatedBus bus;
        ASSERT_TRUE(bus.Configure(description, error)) << error;
        CSampleMemoryFolder folder(dir.Path());
        EXPECT_FALSE(OpenMemoryFolder(folder, *bus.FirstSampler(), false, {}, {}, {}, error));
        EXPECT_NE(error.find("samples=500"), std::string::npos) << error;
        EXPECT_TRUE(bus.FirstSampler()->StoredSamples().empty());
    }
    CEmulatedBus bus;
    ASSERT_TRUE(bus.Configure("0:5=A3000+samples=500", error)) << error;
    CSampleMemoryFolder folder(dir.Path());
    ASSERT_TRUE(OpenMemoryFolder(folder, *bus.FirstSampler(), false, {}, {}, {}, error)) << error;
    EXPECT_EQ(bus.FirstSampler()->StoredSamples().size(), 2u);
    EXPECT_EQ(Bytes(dir.File("manifest.json")), before);
}

} // namespace
