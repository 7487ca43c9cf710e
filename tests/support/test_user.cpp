#include "support/test_user.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace morb::test {

namespace {
// nobody:nogroup on Debian.
constexpr uid_t kTestUid = 65534;
constexpr gid_t kTestGid = 65534;

void give(const std::filesystem::path& path) {
  if (lchown(path.c_str(), kTestUid, kTestGid) != 0)
    throw std::runtime_error("can not give " + path.string() + " to the test user");
}
}  // namespace

bool switches_user() { return geteuid() == 0; }

uint32_t test_user_id() { return kTestUid; }

int run_as_test_user(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("can not fork for the test user");
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kTestGid) != 0 || setuid(kTestUid) != 0) _exit(100);
    _exit(work());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("lost the test user's child");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

std::string as_test_user(const std::string& command) {
  if (!switches_user()) return command;
  return "setpriv --reuid=" + std::to_string(kTestUid) + " --regid=" + std::to_string(kTestGid) +
         " --clear-groups -- " + command;
}

void give_to_test_user(const std::string& path) {
  if (!switches_user()) return;
  // A terminal is named through a link: the device itself is given.
  const std::filesystem::path target = std::filesystem::canonical(path);
  give(target);
  if (!std::filesystem::is_directory(target)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(target)) give(entry.path());
}

}  // namespace morb::test
