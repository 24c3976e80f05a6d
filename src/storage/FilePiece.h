#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "storage/Outcome.h"

// Bytes [from, from + count) of the regular file at path (fewer where the file ends first),
// read without reading the rest, as long as the file is the one expected names (sameAs: device,
// inode, size, modification time); nullopt when it is another now or cannot be read.
std::optional<std::string> readFilePiece(const std::string& path, std::size_t from,
                                         std::size_t count, const FileIdentity& expected);
