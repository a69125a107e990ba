#include "io/removed_on_signal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <string>

namespace vgaintro::io {

namespace {

// Fixed slots, so that the handler touches no allocator. A slot is claimed before its name is
// copied in and published once the copy is whole, so that a handler running on another thread
// meanwhile never acts on half a name.
constexpr std::size_t kSlots = 64;
constexpr std::size_t kPathBytes = 4096;
enum SlotState : int { kFree, kClaimed, kPublishedFile, kPublishedFolder };
std::array<std::array<char, kPathBytes>, kSlots> g_paths{};
std::array<std::atomic<int>, kSlots> g_states{};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

constexpr std::array<int, 4> kRemovingSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

#ifndef __EMSCRIPTEN__
// A temporary folder holds what vgaintro writes into it: files, and folders a few levels deep
// (a project's). Deeper folders, or entries that keep coming back, are left rather than walked
// without end.
constexpr int kDeepestFolder = 8;
constexpr int kPassesPerFolder = 64;

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes everything inside the open folder `fd` with system calls only (the handler may run
// at any point of the program). Entries are removed as they are read, so each pass reads the
// folder again from its start until it is empty or a pass removes nothing.
void remove_contents(int fd, int depth) {
  alignas(dirent64) std::array<char, 2048> buffer;
  for (int pass = 0; pass < kPassesPerFolder; ++pass) {
    if (::lseek(fd, 0, SEEK_SET) != 0) return;
    bool removed = false;
    ssize_t bytes = 0;
    while ((bytes = ::getdents64(fd, buffer.data(), buffer.size())) > 0) {
      for (ssize_t at = 0; at < bytes;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
        at += entry->d_reclen;
        if (entry->d_reclen == 0) return;
        if (is_dot_or_dot_dot(entry->d_name)) continue;
        if (::unlinkat(fd, entry->d_name, 0) == 0) {
          removed = true;
          continue;
        }
        if (depth >= kDeepestFolder) continue;
        const int inner =
            ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        remove_contents(inner, depth + 1);
        ::close(inner);
        if (::unlinkat(fd, entry->d_name, AT_REMOVEDIR) == 0) removed = true;
      }
    }
    if (!removed) return;
  }
}

#else
// The page writes no temporaries of its own.
void remove_contents(int, int) {}
#endif

void remove_folder(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    remove_contents(fd, 1);
    ::close(fd);
  }
  ::rmdir(path);
}

extern "C" void remove_temporaries_and_reraise(int signal_number) {
  const int saved_errno = errno;
  // Files first: a temporary file may lie in a temporary folder.
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (g_states[i].load() == kPublishedFile) ::unlink(g_paths[i].data());
  }
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (g_states[i].load() == kPublishedFolder) remove_folder(g_paths[i].data());
  }
  errno = saved_errno;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

int register_temporary(const std::filesystem::path& path, TemporaryKind kind) {
  const std::string& name = path.native();
  if (name.size() >= kPathBytes) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (g_states[i].compare_exchange_strong(expected, kClaimed)) {
      std::memcpy(g_paths[i].data(), name.c_str(), name.size() + 1);
      g_states[i].store(kind == TemporaryKind::file ? kPublishedFile : kPublishedFolder);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < kSlots) {
    g_states[static_cast<std::size_t>(slot)].store(kFree);
  }
}

RemovingSignalsHeld::RemovingSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kRemovingSignals) sigaddset(&set, signal_number);
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

RemovingSignalsHeld::~RemovingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void remove_temporaries_on_signals() {
  for (const int signal_number : kRemovingSignals) {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_reraise;
    // One removal at a time: a second signal waits for the first to end the process.
    sigemptyset(&action.sa_mask);
    for (const int held : kRemovingSignals) sigaddset(&action.sa_mask, held);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace vgaintro::io
