/*
 * Turns a failed call into a line of text and compares file identities field by field.
 */
#include "storage/Outcome.h"

#include <cstring>

std::string SystemError::describe() const {
    return call + " " + path + ": " + std::strerror(error);
}

bool FileIdentity::sameAs(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    if (!exists) return true;
    if (device != other.device || inode != other.inode || size != other.size ||
        modifiedNs != other.modifiedNs) {
        return false;
    }
    // With all else equal, hashes 0 and 7 match, 5 and 7 differ.
    return hash == 0 || other.hash == 0 || hash == other.hash;
}
