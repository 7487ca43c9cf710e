#include "devices/printer.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "devices/settings.hpp"

namespace morb {

namespace {

// A parallel or USB printer device node; the kernel gives the port's status bits.
class DevicePrinter : public Printer {
 public:
  explicit DevicePrinter(std::string node) : node_(std::move(node)) {}
  ~DevicePrinter() override {
    if (fd_ >= 0) close(fd_);
  }
  int status() override {
    if (!open_device()) return -1;
    int bits = 0;
    if (ioctl(fd_, LPGETSTATUS, &bits) != 0) return 0;  // a node without status (USB): ready when open
    return printer_ready_from_bits(bits);
  }
  void put(char ch) override {
    if (open_device()) (void)!write(fd_, &ch, 1);
  }

 private:
  bool open_device() {
    if (fd_ < 0) fd_ = open(node_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    return fd_ >= 0;
  }
  std::string node_;
  int fd_ = -1;
};

// A CUPS queue: what a listing prints is collected and sent as one raw job.
class QueuePrinter : public Printer {
 public:
  explicit QueuePrinter(std::string queue) : queue_(std::move(queue)) {}
  ~QueuePrinter() override { end_job(); }
  int status() override {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue_.c_str(), nullptr);
    if (!dest) return -1;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool stopped = state && std::string(state) == "5";
    cupsFreeDests(1, dest);
    return stopped ? -1 : 0;
  }
  void put(char ch) override {
    if (job_.size() < kMaxJob) job_ += ch;
  }
  void end_job() override {
    if (job_.empty()) return;
    int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), "MORB listing", 0, nullptr);
    if (id > 0 && cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), id, "listing", CUPS_FORMAT_RAW,
                                    1) == HTTP_STATUS_CONTINUE) {
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, job_.data(), job_.size());
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
    }
    job_.clear();
  }

 private:
  static constexpr size_t kMaxJob = 1 << 20;
  std::string queue_;
  std::string job_;
};

// A plain file that listings are appended to.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override {
    if (file_) std::fclose(file_);
  }
  int status() override { return open_file() ? 0 : -1; }
  void put(char ch) override {
    if (open_file()) std::fputc(ch, file_);
  }
  void end_job() override {
    if (file_) std::fflush(file_);
  }

 private:
  bool open_file() {
    if (!file_) file_ = std::fopen(path_.c_str(), "ab");
    return file_ != nullptr;
  }
  std::string path_;
  std::FILE* file_ = nullptr;
};

// No printer configured: never ready.
class NoPrinter : public Printer {
 public:
  int status() override { return -1; }
  void put(char) override {}
};

}  // namespace

std::unique_ptr<Printer> make_printer(const PrinterSettings& settings) {
  switch (settings.kind) {
    case PrinterSettings::Kind::Device:
      return std::make_unique<DevicePrinter>(settings.target);
    case PrinterSettings::Kind::Queue:
      return std::make_unique<QueuePrinter>(settings.target);
    case PrinterSettings::Kind::File:
      return std::make_unique<FilePrinter>(settings.target);
    case PrinterSettings::Kind::None:
      break;
  }
  return std::make_unique<NoPrinter>();
}

}  // namespace morb
