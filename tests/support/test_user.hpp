#pragma once
// The real-time tests run the program as a user with no rights of its own, as
// on a ship's PC: run as root, a fault that only an ordinary user meets (a
// device left exclusive, a file it may not write) would never show. Run by an
// ordinary user, the program simply runs as that user.
#include <cstdint>
#include <functional>
#include <string>

namespace morb::test {

// True when the tests run as root and so switch to the unprivileged user.
bool switches_user();

// The command line (a program and its arguments, or "sh -c '...'") run as the
// test user.
std::string as_test_user(const std::string& command);

// The test user's id (nobody), for files a test makes another user's.
uint32_t test_user_id();

// Runs work in a forked child as the test user (needs root) and gives its exit
// status: work's result (0 to 99), or 100 when the child could not switch.
int run_as_test_user(const std::function<int()>& work);

// Gives path, and everything under it, to the test user, so the program may
// write its station files and open the simulators' terminals.
void give_to_test_user(const std::string& path);

}  // namespace morb::test
