// A print-server queue without a server: the print system is loaded at the
// queue's first use only, and every way of not reaching a queue is "not ready",
// told once on stderr when the printer goes. The queue against a real server is
// tested in tests/integration/printer_cups_test.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "devices/queue_printer.hpp"
#include "support/fakes.hpp"

namespace morb {
namespace {

bool print_system_loaded() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libcups.so") != std::string::npos;
}

void print_listing(Printer& p) {
  for (char c : std::string("LINE\r\n\r\f")) p.put(c);
  p.end_job();
}

TEST(QueuePrinter, WithoutItsLibraryIsNotReadyAndSaysWhy) {
  testing::internal::CaptureStderr();
  {
    auto p = make_queue_printer("deck", "libmorb-absent-print-system.so.0");
    EXPECT_EQ(p->status(), -1);
    EXPECT_EQ(p->status(), -1);  // loading is tried once
    print_listing(*p);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "morb: printer queue deck: the print system library could not be loaded: "
            "libmorb-absent-print-system.so.0: cannot open shared object file: No such file or directory\n"
            "morb: printer queue deck: a job was not printed\n");
  EXPECT_FALSE(print_system_loaded());
}

TEST(QueuePrinter, LoadsThePrintSystemAtFirstUseOnly) {
  ASSERT_FALSE(print_system_loaded());
  test::TempDir dir;
  const std::string server = dir.file("no-server.sock");
  const char* before = std::getenv("CUPS_SERVER");
  const std::string kept = before ? before : "";
  setenv("CUPS_SERVER", server.c_str(), 1);
  testing::internal::CaptureStderr();
  {
    auto p = make_queue_printer("deck");
    p->put('x');
    EXPECT_FALSE(print_system_loaded());
    EXPECT_EQ(p->status(), -1);
    EXPECT_TRUE(print_system_loaded());
    p->end_job();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  if (before)
    setenv("CUPS_SERVER", kept.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  EXPECT_EQ(said, "morb: printer queue deck: the print server at " + server + " can not be reached\n" +
                      "morb: printer queue deck: a job was not printed\n");
}

TEST(QueuePrinter, AJobLongerThanTheLimitIsCutAndSaidSo) {
  testing::internal::CaptureStderr();
  {
    auto p = make_queue_printer("deck", "libmorb-absent-print-system.so.0");
    for (int i = 0; i < (1 << 20) + 10; ++i) p->put('x');
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("morb: printer queue deck: a job was cut at 1048576 bytes\n"), std::string::npos) << said;
}

}  // namespace
}  // namespace morb
