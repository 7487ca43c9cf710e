#include "devices/signals.hpp"

#include <signal.h>

#include <atomic>

#include "devices/program_exit.hpp"

namespace morb {

namespace {
std::atomic<int> g_signal{0};
std::atomic<int> g_holds{0};
extern "C" void on_terminate(int sig) { g_signal.store(sig); }
}  // namespace

void install_signal_guards() {
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  struct sigaction sa{};
  sa.sa_handler = on_terminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: a sleep or read is cut short, then the flag is seen
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

bool termination_requested() { return g_signal.load() != 0; }
int termination_signal() { return g_signal.load(); }

void check_termination() {
  if (g_holds.load() == 0) check_termination_unheld();
}

void check_termination_unheld() {
  if (int sig = g_signal.load()) throw ProgramExit{128 + sig};
}

void request_termination(int sig) { g_signal.store(sig); }

TerminationHold::TerminationHold() { g_holds.fetch_add(1); }
TerminationHold::~TerminationHold() { g_holds.fetch_sub(1); }
bool termination_held() { return g_holds.load() != 0; }

}  // namespace morb
