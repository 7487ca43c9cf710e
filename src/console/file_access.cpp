#include "console/file_access.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "console/console.hpp"
#include "devices/dos_paths.hpp"
#include "devices/file_system.hpp"
#include "devices/shell.hpp"
#include "devices/program_exit.hpp"
#include "console/prompts.hpp"
#include "devices/exit_status.hpp"

namespace morb {

namespace {

constexpr char kCtrlZ = 0x1A;
// How much read_line takes from the file at a time.
constexpr size_t kReadAheadBytes = 4096;
// Names the kind of failure at the start of the error line (13 characters).
constexpr std::string_view kErrorTag = "File I/O err.";

bool on_diskette(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         (std::toupper(static_cast<unsigned char>(name[0])) == 'A' ||
          std::toupper(static_cast<unsigned char>(name[0])) == 'B');
}

bool error_dialog_then_maybe_end(FileAccess& files, std::string_view name, std::string_view verb,
                                 int16_t status) {
  if (status == 0) return false;
  if (io_error_dialog(files, name, verb, status)) {
    // A failed write of CFSYS.CFG on the way out shows its own dialog once; its
    // yes ends the program too, where a second way out would ask again.
    if (!files.ending) {
      files.ending = true;
      if (files.before_abort) files.before_abort();
    }
    files.console.screen.new_line();
    files.console.screen.write(std::string_view("Stop - Program terminated."), files.console.colours.fg, files.console.colours.bg);
    throw ProgramExit{exit_status::kStationError};
  }
  return true;
}

// The pause of a missing configuration file: one line typed with echo.
std::string read_typed_line(FileAccess& files, size_t max) {
  std::string line;
  for (;;) {
    Key k = get_key(files.console);
    if (k.extended) continue;
    if (k.code == keys::kEnter) return line;
    if (k.code == keys::kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        int row = 0, col = 0;
        files.console.screen.where(row, col);
        files.console.screen.go_to(row, col - 1);
        files.console.screen.write(std::string_view(" "), files.console.colours.fg, files.console.colours.bg);
        files.console.screen.go_to(row, col - 1);
      }
      continue;
    }
    if (line.size() < max && (k.code == '\t' || (k.code >= 32 && k.code < 256 && k.code != 127))) {
      line += char(k.code);
      files.console.screen.write(std::string_view(&line.back(), 1), files.console.colours.fg, files.console.colours.bg);
    }
  }
}

}  // namespace

FileChannel::FileChannel() = default;
FileChannel::~FileChannel() = default;

void FileChannel::attach(std::unique_ptr<File> file, std::string path, int16_t kind, uint64_t position) {
  close();
  file_ = std::move(file);
  path_ = std::move(path);
  kind_ = kind;
  position_ = position;
  ended_ = false;
}

void FileChannel::close() {
  file_.reset();
  drop_read_ahead();
}

void FileChannel::drop_read_ahead() {
  read_ahead_.clear();
  read_ahead_used_ = 0;
}

void FileChannel::rewind() {
  position_ = 0;
  drop_read_ahead();
  ended_ = false;
}

int16_t FileChannel::read_exact(void* buffer, size_t n) {
  if (!file_) return EBADF;
  drop_read_ahead();
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < n) {
    size_t got = 0;
    if (int error = file_->read_at(position_, out + done, n - done, got); error != 0) return int16_t(error);
    if (got == 0) return kEndOfFile;
    done += got;
    position_ += got;
  }
  return 0;
}

int16_t FileChannel::write_all(const void* buffer, size_t n) {
  if (!file_) return EBADF;
  drop_read_ahead();
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < n) {
    size_t put = 0;
    if (int error = file_->write_at(position_, in + done, n - done, put); error != 0) return int16_t(error);
    if (put == 0) return EIO;
    done += put;
    position_ += put;
  }
  return 0;
}

int16_t FileChannel::read_line(std::string& line) {
  line.clear();
  if (!file_) return EBADF;
  if (ended_) return kEndOfFile;
  bool any = false;
  for (;;) {
    if (read_ahead_used_ == read_ahead_.size()) {
      read_ahead_.resize(kReadAheadBytes);
      read_ahead_used_ = 0;
      size_t got = 0;
      const int error = file_->read_at(position_, read_ahead_.data(), read_ahead_.size(), got);
      read_ahead_.resize(error == 0 ? got : 0);
      if (error != 0) return int16_t(error);
    }
    const bool at_end = read_ahead_.empty();
    const char c = at_end ? 0 : read_ahead_[read_ahead_used_++];
    if (!at_end) ++position_;
    if (at_end || c == kCtrlZ) {
      ended_ = true;
      return any ? 0 : kEndOfFile;
    }
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 0;
}

OpenedFile open_file(FileAccess& files, int16_t kind, std::string& name, int16_t status,
                     std::string_view open_status, bool report, FileChannel& channel) {
  channel.close();
  if (kind >= file_kind::kProbeDir && kind <= file_kind::kAsciiMor) {
    std::optional<std::string> built = files.kind_name ? files.kind_name(kind) : std::nullopt;
    if (!built) return {false, status};
    name = *built;
  }
  FileSystem& fs = files.paths.files();
  for (;;) {
    status = 0;
    const std::string path = files.paths.resolve(name);
    FileInfo info;
    const bool exists = !path.empty() && fs.stat(path, info) == 0;
    if (open_status == "OLD" && !exists) {
      status = -1;
    } else if (exists && info.directory) {
      status = EISDIR;
    } else {
      const OpenMode mode = open_status == "NEW"   ? OpenMode::kCreateNew
                            : open_status == "OLD" ? OpenMode::kReadWrite
                                                   : OpenMode::kReadWriteCreate;
      int error = ENOENT;
      std::unique_ptr<File> file = path.empty() ? nullptr : fs.open(path, mode, error);
      // A file we may only read, or one on a read-only file system, is still
      // opened, for reading; a write to it then says which refusal it met.
      if (!file && (error == EACCES || error == EROFS) && open_status == "OLD") {
        const int refusal = error;
        file = fs.open(path, OpenMode::kRead, error);
        if (file) file = refusing_writes(std::move(file), refusal);
      }
      if (file) {
        // MET.DAT is written on at its end.
        uint64_t position = 0;
        if (kind == file_kind::kMetDat && file->size(position) != 0) position = 0;
        channel.attach(std::move(file), path, kind, position);
        return {true, 0};
      }
      status = int16_t(error);
    }
    if (!report) return {false, status};
    if (on_diskette(name)) {
      if (ask_diskette_retry(files)) continue;
      return {false, status};
    }
    check_open(files, name, status);
    return {false, status};
  }
}

bool check_read(FileAccess& files, std::string_view name, int16_t status) {
  return error_dialog_then_maybe_end(files, name, "reading ", status);
}
bool check_write(FileAccess& files, std::string_view name, int16_t status) {
  return error_dialog_then_maybe_end(files, name, "writing ", status);
}
bool check_open(FileAccess& files, std::string_view name, int16_t status) {
  return error_dialog_then_maybe_end(files, name, "opening ", status);
}

void check_replace(FileAccess& files, std::string_view name, int16_t status, bool created) {
  if (created) {
    check_write(files, name, status);
  } else if (status != 0) {
    files.console.keep_after_screen(fmt::format("morb: {} not written ({}): {} stays as it was", name,
                                                std::strerror(status), files.paths.resolve(name)));
  }
}

bool io_error_dialog(FileAccess& files, std::string_view name, std::string_view verb, int16_t status) {
  ScreenBuffer& s = files.console.screen;
  s.clear();
  for (int row : {10, 20}) {
    for (int col : {1, 21, 41, 61}) s.write_at(row, col, "WARNING!", files.console.colours.highlight, files.console.colours.fg);
    beep(files.console);
  }
  s.go_to(12, 1);
  s.write(fmt::format(" {}{:6d}  {:8.8} {}", kErrorTag, status, verb, name), files.console.colours.fg,
          files.console.colours.bg);
  // The path goes below the question, which keeps its row under the error line.
  if (const std::string path = linux_path_line(files, name); !path.empty()) {
    int row = 0, col = 0;
    s.where(row, col);
    s.write_at(row + 2, 1, path, files.console.colours.fg, files.console.colours.bg);
    s.go_to(row, col);
  }
  // Without an operator a file error ends the run, its line shown.
  return ask_yes_no(files.console, "Do you want to abort program", true);
}

bool ask_diskette_retry(FileAccess& files) {
  return ask_yes_no(files.console, "Diskette unformatted, write protected or not locked in drive.  Try again");
}

void pause_for_dos_command(FileAccess& files) {
  ScreenBuffer& s = files.console.screen;
  s.write(std::string_view("Pause - Please enter a blank line (to continue) or a DOS command."),
          files.console.colours.fg, files.console.colours.bg);
  s.new_line();
  std::string line = read_typed_line(files, 128);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  s.new_line();
  if (!line.empty()) files.shell.run(line);
}

void config_missing_stop(FileAccess& files, std::string_view file_name) {
  ScreenBuffer& s = files.console.screen;
  show_banner(files.console);
  std::string name(file_name);
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  // A file that is there but can not be read, is too short or holds a bad field
  // is not missing: rebuilding it is the remedy all the same.
  FileInfo info;
  const std::string path = files.paths.resolve(file_name);
  const bool there = !path.empty() && files.paths.files().stat(path, info) == 0;
  s.write(fmt::format(" {} file {}.  Run Setup-Configuation to rebuild.", name, there ? "unusable" : "missing"),
          files.console.colours.fg, files.console.colours.bg);
  show_linux_path(files, file_name);
  s.new_line();
  pause_for_dos_command(files);
  s.write(std::string_view("Return code 1"), files.console.colours.fg, files.console.colours.bg);
  s.new_line();
  throw ProgramExit{1};
}

std::string linux_path_line(FileAccess& files, std::string_view dos_name) {
  const std::string path = files.paths.resolve(dos_name);
  if (path.empty())
    return fmt::format(" Linux path: none (drive {} is not in morb.toml's [drives])", dos_name.substr(0, 2));
  const std::string line = " Linux path: " + path;
  if (line.size() < size_t(ScreenBuffer::kCols)) return line;
  files.console.keep_after_screen(fmt::format("morb: {} is {}", dos_name, path));
  return "";
}

void show_linux_path(FileAccess& files, std::string_view dos_name) {
  const std::string line = linux_path_line(files, dos_name);
  if (line.empty()) return;
  files.console.screen.new_line();
  files.console.screen.write(line, files.console.colours.fg, files.console.colours.bg);
}

void show_file_message(FileAccess& files, std::string_view text, std::string_view dos_name, int new_lines,
                       int beeps) {
  files.console.screen.new_line();
  files.console.screen.write(trim_right(text), files.console.colours.fg, files.console.colours.bg);
  show_linux_path(files, dos_name);
  show_message(files.console, "", new_lines, beeps);
}

}  // namespace morb
