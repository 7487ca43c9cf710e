#include "devices/shared_library.hpp"

#include <dlfcn.h>

namespace morb {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

bool SharedLibrary::open(const char* soname, std::string& error) {
  soname_ = soname;
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error = what_ + " could not be loaded: " + (why ? why : soname);
    return false;
  }
  return true;
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace morb
