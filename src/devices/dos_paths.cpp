#include "devices/dos_paths.hpp"

#include <strings.h>

#include <cctype>
#include <vector>

namespace morb {

namespace {

// The entry of dir whose name equals name regardless of case (exact match first).
std::string match_component(FileSystem& files, const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  std::string found;
  for (const std::string& entry : files.list(dir)) {
    if (name == entry) return name;
    if (found.empty() && strcasecmp(name.c_str(), entry.c_str()) == 0) found = entry;
  }
  return found.empty() ? name : found;
}

}  // namespace

std::string DosPaths::resolve(std::string_view dos_name) const {
  std::string name(dos_name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  std::string root = base_;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    auto it = drives_.find(char(std::toupper(static_cast<unsigned char>(name[0]))));
    if (it == drives_.end()) return {};
    root = it->second;
    name.erase(0, 2);
  }
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name[0] == '/') name.erase(0, 1);  // from the drive's root
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (slash > start) parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  std::string path = root;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  for (const auto& part : parts) path += "/" + match_component(*files_, path, part);
  return path;
}

}  // namespace morb
