// A pseudo-terminal for a child's standard output or error, and what arrived at it: for the
// output that vgaintro writes only to a terminal (a line of progress), or refuses to write there.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace vgaintro::testing {

class PseudoTerminal {
 public:
  // `columns`: the width the terminal says it has (0: it says none).
  explicit PseudoTerminal(int columns = 0);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The terminal's name for the child to open; empty when none could be opened here.
  [[nodiscard]] const std::string& slave() const { return slave_; }
  // What reached the terminal since the last call, once the child that wrote it has ended.
  std::string written();

 private:
  void drain(int wait_ms);

  int master_ = -1;
  std::string slave_;
  std::mutex mutex_;
  std::string arrived_;
  std::atomic<bool> stop_{false};
  std::thread reader_;  // keeps the terminal's buffer from filling while a child writes
};

}  // namespace vgaintro::testing
