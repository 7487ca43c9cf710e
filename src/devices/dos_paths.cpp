#include "devices/dos_paths.hpp"

#include <dirent.h>
#include <strings.h>

#include <cctype>
#include <vector>

namespace morb {

namespace {

// The entry of dir whose name equals name regardless of case (exact match first).
std::string match_component(const std::string& dir, const std::string& name) {
  if (name == "." || name == "..") return name;
  DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return name;
  std::string found;
  while (dirent* e = readdir(d)) {
    if (name == e->d_name) {
      found = name;
      break;
    }
    if (found.empty() && strcasecmp(name.c_str(), e->d_name) == 0) found = e->d_name;
  }
  closedir(d);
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
  for (const auto& part : parts) path += "/" + match_component(path, part);
  return path;
}

}  // namespace morb
