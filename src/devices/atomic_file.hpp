#pragma once
// Whole-file rewrites that a crash or power cut can not leave half done.
#include <string>
#include <string_view>

namespace morb {

// Writes bytes to a temporary file made exclusively beside path, flushes it to
// disk and renames it over path; the new file keeps the old one's permission
// bits and, where the system allows, its owner and group. Returns 0 on success, otherwise the errno of the failing step (the
// old file is then untouched). An existing file (not a link) this user may not
// write is refused with EACCES. created is false only when the temporary file
// could not be made at all, so callers can tell a directory that can not take a
// new file from a failed write or a refused file.
int write_file_atomically(const std::string& path, std::string_view bytes, bool* created = nullptr);

}  // namespace morb
