#pragma once
// The first parallel printer, on Linux one of: a line-printer device, a CUPS
// queue or a plain file, chosen in the settings.
#include <memory>
#include <string>

namespace morb {

struct PrinterSettings;

class Printer {
 public:
  virtual ~Printer() = default;
  // 0 when ready, -1 otherwise (selected, paper present, no I/O error).
  virtual int status() = 0;
  virtual void put(char ch) = 0;
  // The end of a listing: a queue submits what it collected as one job.
  virtual void end_job() {}
};

// Status bits of the PC printer port, as LPGETSTATUS gives them too.
constexpr int kPrinterSelected = 0x10;
constexpr int kPrinterOutOfPaper = 0x20;
constexpr int kPrinterIoError = 0x08;
inline int printer_ready_from_bits(int bits) {
  return (bits & kPrinterSelected) && !(bits & kPrinterOutOfPaper) && !(bits & kPrinterIoError)
             ? 0
             : -1;
}

std::unique_ptr<Printer> make_printer(const PrinterSettings& settings);

}  // namespace morb
