// Whole-file writes that never leave a half-written file behind: the data goes to a temporary file
// in the same folder, which is then renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// hostFile is a host (UTF-8) path. False when anything failed; the old file is then untouched.
bool writeFileAtomically(const std::string& hostFile, std::string_view data);

// Name of the temporary file used while replacing hostFile.
std::string temporaryNameFor(const std::string& hostFile);

}  // namespace platform
