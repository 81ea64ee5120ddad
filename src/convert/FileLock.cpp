#include "convert/FileLock.h"

// What both platforms share; Take and Release are in the platform files.
CFileLock::~CFileLock() {
    Release();
}

CFileLock::CFileLock(CFileLock&& other) noexcept : m_handle(other.m_handle) {
    other.m_handle = kNone;
}

CFileLock& CFileLock::operator=(CFileLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_handle = other.m_handle;
        other.m_handle = kNone;
    }
    return *this;
}

bool CFileLock::TryShared(const std::string& path) {
    return Take(path, false);
}

bool CFileLock::TryExclusive(const std::string& path) {
    return Take(path, true);
}
