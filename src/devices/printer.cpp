#include "devices/printer.hpp"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "devices/queue_printer.hpp"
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
      return make_queue_printer(settings.target);
    case PrinterSettings::Kind::File:
      return std::make_unique<FilePrinter>(settings.target);
    case PrinterSettings::Kind::None:
      break;
  }
  return std::make_unique<NoPrinter>();
}

}  // namespace morb
