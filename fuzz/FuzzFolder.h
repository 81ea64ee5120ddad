#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A folder of one fuzzer process for the files a target writes, removed when the process ends. In
// memory where it can be (/dev/shm): a flushed file on a disk costs more than the input it holds.
struct FuzzFolder {
    std::string dir;
    explicit FuzzFolder(const char* name) {
        const char* tmp = std::getenv("TMPDIR");
        const char* base = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        dir = std::string(base) + "/kestrova_" + name + "_XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) std::abort();
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;
};
