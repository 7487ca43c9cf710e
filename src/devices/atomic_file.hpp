#pragma once
// Whole-file rewrites that a crash or power cut can not leave half done.
#include <string>
#include <string_view>

namespace morb {

// Writes bytes to a temporary file made exclusively beside path, flushes it to
// disk and renames it over path; the new file keeps the old one's permission
// bits and, where the system allows, its owner and group. Returns 0 on success, otherwise the errno of the failing step (the
// old file is then untouched). created tells whether the temporary file could be
// made at all, so callers can tell a file that can not be created from a failed write.
int write_file_atomically(const std::string& path, std::string_view bytes, bool* created = nullptr);

}  // namespace morb
