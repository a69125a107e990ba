// Temporary files and folders that a signal ending the process takes with it. A file or folder
// is written under a hidden temporary name and renamed into place once whole; until then it is
// registered here, so that SIGINT, SIGTERM, SIGHUP or SIGPIPE (a reader that went away) leaves
// nothing half written behind. SIGKILL and a power cut still can: the hidden names are there so
// that such leftovers never pass for the real thing.
#pragma once

#include <signal.h>

#include <filesystem>

namespace vgaintro::io {

enum class TemporaryKind { file, folder };

// Registers `path` for removal by the signal handler; returns the slot to give back, or -1
// when every slot is taken or the name is too long (the temporary then only goes as usual).
// Call with RemovingSignalsHeld in force, together with the call that made the temporary, so
// that no signal falls between the two.
int register_temporary(const std::filesystem::path& path, TemporaryKind kind);
// Gives a slot back (-1: nothing); after a rename or removal of the temporary.
void unregister_temporary(int slot);

// Holds the removing signals back on this thread for its lifetime; one that arrives meanwhile
// takes effect when it ends.
class RemovingSignalsHeld {
 public:
  RemovingSignalsHeld();
  ~RemovingSignalsHeld();
  RemovingSignalsHeld(const RemovingSignalsHeld&) = delete;
  RemovingSignalsHeld& operator=(const RemovingSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// Installs the handler that removes every registered temporary, files first, then folders with
// everything in them, and then lets the signal end the process as it would have. Call once
// from main().
void remove_temporaries_on_signals();

}  // namespace vgaintro::io
