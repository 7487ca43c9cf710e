#pragma once
// Every data and configuration file is opened here, by kind, on the one file
// channel; read, write and open failures lead to the error dialog.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morb {

struct Console;
class DosPaths;
class File;
class Shell;

// What opening and reporting files needs: the console for the dialogs, the
// DOS paths, the command interpreter of the pause, and two things the program
// knows: the DOS name of a file kind 1 to 5 (empty when that kind can not be
// opened now), and what has to be done before the program ends from the error
// dialog.
struct FileAccess {
  Console& console;
  DosPaths& paths;
  Shell& shell;
  std::function<std::optional<std::string>(int16_t kind)> kind_name;
  std::function<void()> before_abort;
  bool ending = false;  // before_abort is under way: a yes in its own dialog ends at once
};

// Kinds of open_file. Any value below 0 is a text file by the name as given.
namespace file_kind {
constexpr int16_t kText = -1;      // name as given, formatted, sequential
constexpr int16_t kBinary = 0;     // name as given, bytes only
constexpr int16_t kProbeDir = 1;   // data directory + PROBE.DIR, direct access
constexpr int16_t kDropFile = 2;   // data directory + drop file name, unformatted
constexpr int16_t kMetDat = 3;     // data directory + MET.DAT, append
constexpr int16_t kTesacDat = 4;   // data directory + TESAC.DAT
constexpr int16_t kAsciiMor = 5;   // ASCII directory + ASCII.MOR (transmitter state -1 only)
}  // namespace file_kind

// Status of a read that met the end of the file (as the old run-time gave it).
constexpr int16_t kEndOfFile = -1;

// The file channel (channel 10): one open file at a time, closed by its user or
// when the channel goes out of scope. Sequential reads and writes go on from the
// channel's own position; positioned work takes file() itself.
class FileChannel {
 public:
  FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;
  ~FileChannel();

  bool is_open() const { return file_ != nullptr; }
  File& file() const { return *file_; }
  const std::string& path() const { return path_; }  // the Linux path
  int16_t kind() const { return kind_; }

  // Reads exactly n bytes: 0, kEndOfFile when the file ends first, else an errno.
  int16_t read_exact(void* buffer, size_t n);
  // Writes all n bytes at the current position: 0 or an errno.
  int16_t write_all(const void* buffer, size_t n);
  // One text line without its CR LF or LF; a final Ctrl-Z ends the file.
  // Returns 0, kEndOfFile at the end, else an errno.
  int16_t read_line(std::string& line);
  // Rewind to the start.
  void rewind();
  void close();

  // For open_file only: the channel takes file, positioned at position.
  void attach(std::unique_ptr<File> file, std::string path, int16_t kind, uint64_t position);

 private:
  void drop_read_ahead();

  std::unique_ptr<File> file_;
  std::string path_;
  int16_t kind_ = 0;
  uint64_t position_ = 0;  // where the next sequential read or write goes
  std::string read_ahead_;  // bytes from position_ on, taken by read_line
  size_t read_ahead_used_ = 0;
  bool ended_ = false;  // a Ctrl-Z was met
};

// What open_file gives: whether the file is open, and the status of the opening.
struct OpenedFile {
  bool open = false;
  int16_t status = 0;
};

// Opens a file of the given kind on channel. For kinds 1 to 5 name is replaced by
// the built DOS name. open_status is "OLD" (must exist), "NEW" or "UNKNOWN".
// Gives status 0, -1 for a missing "OLD" file, or the open error; when the name of
// a kind can not be built, nothing is tried and the status comes back as given.
// With report set a failure asks the diskette question (A: and B:) or shows the
// error dialog.
OpenedFile open_file(FileAccess& files, int16_t kind, std::string& name, int16_t status,
                     std::string_view open_status, bool report, FileChannel& channel);

// The error dialog for a nonzero status; false when status is 0. When the
// operator chooses to end the program, it ends here (CFSYS.CFG written first).
bool check_read(FileAccess& files, std::string_view name, int16_t status);
bool check_write(FileAccess& files, std::string_view name, int16_t status);
bool check_open(FileAccess& files, std::string_view name, int16_t status);
// After a whole-file rewrite of a station file (FileSystem::replace): a failed
// write goes to check_write; a new file the station could not take at all (a
// read-only directory or mount) asks nothing and is said after the screen, with
// the file's Linux path.
void check_replace(FileAccess& files, std::string_view name, int16_t status, bool created);
bool io_error_dialog(FileAccess& files, std::string_view name, std::string_view verb, int16_t status);
bool ask_diskette_retry(FileAccess& files);

// The pause that lets the operator run one DOS command line: the prompt, one typed
// line, and the line run through the command interpreter unless it is blank.
void pause_for_dos_command(FileAccess& files);

// A configuration file (file_name as the program reads it, "xbtmet.cfg") could
// not be read: message ("missing", or "unusable" when the file is there), its
// Linux path, the pause for a command, exit status 1.
[[noreturn]] void config_missing_stop(FileAccess& files, std::string_view file_name);

// Where a station file named by its DOS name lies on Linux, for the technician
// who looks for it: " Linux path: /srv/ship/DATA/PROBE.DIR" (or that no drive
// of morb.toml maps the name). Empty when the line does not fit on a row of the
// screen: the path is then kept for after the screen.
std::string linux_path_line(FileAccess& files, std::string_view dos_name);
// The same on a line of its own below the cursor.
void show_linux_path(FileAccess& files, std::string_view dos_name);
// show_message (prompts.hpp) for a text that names the station file dos_name,
// its Linux path on the line below the text.
void show_file_message(FileAccess& files, std::string_view text, std::string_view dos_name, int new_lines,
                       int beeps);

}  // namespace morb
