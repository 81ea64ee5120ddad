#pragma once

#include <string>

#include <QString>
#include <QtGlobal>

// The columns of the Sampler Memory table and what its cells hold besides their texts.
namespace memory_page {
enum Column { ColNumber, ColName, ColLength, ColRate, ColChannels, ColLoop, ColRoot, ColFine, ColCount };
inline constexpr const char* kFolderKey = "SamplerMemory/ReceiveFolder";
inline constexpr int kNumberRole = Qt::UserRole;
inline constexpr int kSortRole = Qt::UserRole + 1;

// A sampler's name as the table shows it (the sampler's names are ASCII).
inline QString Name(const std::string& name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}
} // namespace memory_page
