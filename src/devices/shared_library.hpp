#pragma once
// A shared library opened at run time (dlopen), for the libraries only a few
// runs need: their functions are looked up by name, and the handle is closed with
// the last holder (the library itself stays loaded until the process ends).
#include <string>
#include <string_view>

namespace morb {

class SharedLibrary {
 public:
  // what names the library for the operator ("the print system library").
  explicit SharedLibrary(std::string_view what) : what_(what) {}
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // False with error "<what> could not be loaded: <why>".
  bool open(const char* soname, std::string& error);
  // The function called name, or false with error "<what> <soname> lacks <name>".
  template <class Function>
  bool find(const char* name, Function& function, std::string& error) const {
    function = reinterpret_cast<Function>(symbol(name));
    if (function == nullptr) error = what_ + " " + soname_ + " lacks " + name;
    return function != nullptr;
  }

 private:
  void* symbol(const char* name) const;
  std::string what_;
  std::string soname_;
  void* handle_ = nullptr;
};

}  // namespace morb
