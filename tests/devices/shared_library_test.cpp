// A library opened at run time: its functions by name, and what is said when
// the library or a function is not there.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include "devices/shared_library.hpp"

namespace morb {
namespace {

TEST(SharedLibrary, FindsFunctionsAndSaysWhatIsMissing) {
  std::string error;
  SharedLibrary c("the C library");
  ASSERT_TRUE(c.open("libc.so.6", error)) << error;
  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(c.find("strlen", length, error)) << error;
  EXPECT_EQ(length("four"), 4u);
  int (*missing)() = nullptr;
  EXPECT_FALSE(c.find("morb_no_such_function", missing, error));
  EXPECT_EQ(error, "the C library libc.so.6 lacks morb_no_such_function");

  SharedLibrary none("the test library");
  EXPECT_FALSE(none.open("libmorb-no-such-library.so.1", error));
  EXPECT_EQ(error.rfind("the test library could not be loaded: libmorb-no-such-library.so.1", 0), 0u) << error;
}

// The print system's library keeps a thread key with its destructor and memory
// its globals point to: unmapped with the last holder, both would be left
// dangling (the ASan build reported that memory as leaks).
TEST(SharedLibrary, StaysLoadedAfterItsLastHolder) {
  constexpr const char* kSoname = "libcups.so.2";
  std::string error;
  {
    SharedLibrary cups("the print system library");
    if (!cups.open(kSoname, error)) GTEST_SKIP() << error;
  }
  void* still = dlopen(kSoname, RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr) << kSoname << " was unloaded";
  if (still) dlclose(still);
}

}  // namespace
}  // namespace morb
