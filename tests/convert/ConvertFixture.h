/*
 * Joins a converter, its cache folder and a sample list for tests that write sound files and take
 * them in. SetUp connects the list to the converter, so files passed to Add can be converted on
 * the way.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "SoundFixture.h"
#include "TempDir.h"
#include "WavWriter.h"
#include "convert/CSampleConverter.h"
#include "convert/ConvertCache.h"
#include "samples/CSampleList.h"

// A converter over a cache in a temporary folder, and the list it feeds.
class ConvertFixture : public ::testing::Test {
  protected:
    // Must stay first: the cache takes its path from here, and the converter is built from the
    // members above it.
    kestrova::test::TempDir dir;
    CConvertCache cache{dir.File("cache")};
    ConvertSettings settings;
    CSampleConverter converter{settings, cache};
    CSampleList list;

    void SetUp() override { list.SetConverter(&converter); }

    std::string Make(const std::string& name, const kestrova::test::SoundFileLayout& sound) {
        std::string error;
        const std::string path = dir.File(name);
        EXPECT_TRUE(kestrova::test::WriteSound(path, sound, error)) << error;
        return path;
    }
    // Returns nullptr if the list did not grow; an invalid entry is still returned.
    const SampleEntry* Add(const std::string& path) {
        const size_t before = list.m_sampleList.size();
        list.AddFiles({path});
        return list.m_sampleList.size() > before ? &list.m_sampleList.back() : nullptr;
    }
    size_t CacheFiles(const std::string& part = "") const;
};
