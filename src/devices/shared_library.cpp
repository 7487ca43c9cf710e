#include "devices/shared_library.hpp"

#include <dlfcn.h>

namespace morb {

SharedLibrary::~SharedLibrary() {
  if (handle_) dlclose(handle_);
}

bool SharedLibrary::open(const char* soname, std::string& error) {
  soname_ = soname;
  // Never unmapped once opened (RTLD_NODELETE): libcups keeps state for the rest
  // of the process (a thread key with its destructor, the allocations its globals
  // point to), which an unmapped library would leave dangling and unreachable.
  handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* why = dlerror();
    error = what_ + " could not be loaded: " + (why ? why : soname);
    return false;
  }
  return true;
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace morb
