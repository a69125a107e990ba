#include "io/atomic_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "io/input_files.hpp"

namespace vgaintro::io {

namespace {

// Temporaries open at this moment, for the signal handler: fixed slots so that the handler
// touches no allocator. A writer that finds every slot taken still works; only a signal then
// may leave its temporary behind (the target is safe either way).
constexpr std::size_t kSlots = 64;
constexpr std::size_t kPathBytes = 4096;
// A slot is claimed before its name is copied in and published once the copy is whole, so that
// a handler running on another thread meanwhile never unlinks half a name.
enum SlotState : int { kFree, kClaimed, kPublished };
std::array<std::array<char, kPathBytes>, kSlots> g_temporary_paths{};
std::array<std::atomic<int>, kSlots> g_slot_state{};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

constexpr std::array<int, 4> kRemovingSignals{SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Holds the signals that remove temporaries back on this thread while a temporary is made and
// registered: one arriving between the file's creation and its registration would otherwise
// find no name to remove. A held signal takes effect as soon as the name is known.
class RemovingSignalsHeld {
 public:
  RemovingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : kRemovingSignals) sigaddset(&set, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~RemovingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  RemovingSignalsHeld(const RemovingSignalsHeld&) = delete;
  RemovingSignalsHeld& operator=(const RemovingSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

int register_temporary(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (name.size() >= kPathBytes) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (g_slot_state[i].compare_exchange_strong(expected, kClaimed)) {
      std::memcpy(g_temporary_paths[i].data(), name.c_str(), name.size() + 1);
      g_slot_state[i].store(kPublished);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void unregister_temporary(int slot) {
  if (slot >= 0) g_slot_state[static_cast<std::size_t>(slot)].store(kFree);
}

extern "C" void remove_temporaries_and_reraise(int signal_number) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (g_slot_state[i].load() == kPublished) ::unlink(g_temporary_paths[i].data());
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Permissions a newly created file gets from the process's umask.
mode_t new_file_mode() {
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

void write_all(int fd, const std::uint8_t* data, std::size_t size, const std::string& name) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError(write_failure(name, errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string write_failure(std::string_view what, int error_number) {
  const bool is_file = what != "standard output" && what != "standard error";
  std::string message = is_file ? "'" + std::string(what) + "'" : std::string(what);
  message += " cannot be written: ";
  message += std::strerror(error_number);
  if (error_number == ENOSPC) message += " (free some space, or write elsewhere)";
  if (error_number == EACCES || error_number == EROFS) message += " (choose a writable place)";
  const std::filesystem::path folder = is_file ? std::filesystem::path(what).parent_path() : "";
  if (error_number == ENOENT && !folder.empty()) {
    message += " (the folder '" + folder.string() + "' does not exist; make it first, or write " +
               "elsewhere)";
  }
  if (error_number == ENOTDIR && is_file) message += " (a part of its path is not a folder)";
  return message;
}

AtomicFile::AtomicFile(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty()) throw WriteError("an empty file name cannot be written; give a name");
  if (target_ == "-") {
    // The bytes of an image or a picture would only garble the screen (and the terminal).
    if (::isatty(STDOUT_FILENO) == 1) {
      throw WriteError(
          "standard output is a terminal, which cannot show these bytes; send it to a file or a "
          "pipe ('> FILE', '| ...'), or give a file name instead of -");
    }
    fd_ = STDOUT_FILENO;
    return;
  }
  struct stat existing {};
  mode_t mode = new_file_mode();
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      throw WriteError("'" + target_.string() + "' is a directory; give a file name");
    }
    if (!S_ISREG(existing.st_mode)) {
      fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd_ < 0) throw WriteError(write_failure(target_.string(), errno));
      // Back to blocking writes once open: O_NONBLOCK only kept the open of a FIFO without a
      // reader from waiting for ever.
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      owns_fd_ = true;
      return;
    }
    if (auto refusal = output_over_input(target_)) throw WriteError(*refusal);
    mode = existing.st_mode & 07777;
  }
  const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  {
    const RemovingSignalsHeld held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw WriteError(write_failure(target_.string(), errno));
    owns_fd_ = true;
    temporary_ = name.data();
    signal_slot_ = register_temporary(temporary_);
  }
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    abandon();
    throw WriteError(write_failure(target_.string(), error));
  }
}

AtomicFile::~AtomicFile() {
  if (!done_) abandon();
}

std::string AtomicFile::display_name() const {
  return target_ == "-" ? "standard output" : target_.string();
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) {
  if (done_) throw WriteError(display_name() + " is already closed");
  try {
    write_all(fd_, bytes.data(), bytes.size(), display_name());
  } catch (...) {
    abandon();
    throw;
  }
}

void AtomicFile::write(std::string_view text) {
  write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void AtomicFile::commit(Sync sync) {
  if (done_) throw WriteError(display_name() + " is already closed");
  const auto fail = [this](int error) {
    abandon();
    throw WriteError(write_failure(display_name(), error));
  };
  if (!owns_fd_) {  // standard output: nothing to rename; the stream's errors still count
    done_ = true;
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF) {
      throw WriteError(write_failure(display_name(), errno));
    }
    return;
  }
  if (temporary_.empty()) {  // a device or FIFO written in place
    const int result = ::close(fd_);
    fd_ = -1;
    done_ = true;
    if (result != 0) throw WriteError(write_failure(display_name(), errno));
    return;
  }
  if (sync == Sync::now && ::fsync(fd_) != 0) fail(errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) {
    const int error = errno;
    unregister_temporary(std::exchange(signal_slot_, -1));
    ::unlink(temporary_.c_str());
    done_ = true;
    throw WriteError(write_failure(display_name(), error));
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    unregister_temporary(std::exchange(signal_slot_, -1));
    done_ = true;
    throw WriteError(write_failure(display_name(), error));
  }
  unregister_temporary(std::exchange(signal_slot_, -1));
  done_ = true;
  if (sync == Sync::later) return;
  // Make the rename itself durable; a directory that cannot be synced is not an error.
  const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void sync_file_system(const std::filesystem::path& folder, std::string_view what) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int result = fd < 0 ? -1 : ::syncfs(fd);
  const int error = result != 0 ? errno : 0;
  if (fd >= 0) ::close(fd);
  if (error != 0) throw WriteError(write_failure(what, error));
}

void AtomicFile::abandon() noexcept {
  if (done_) return;
  done_ = true;
  if (!owns_fd_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  unregister_temporary(std::exchange(signal_slot_, -1));
}

void write_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                AtomicFile::Sync sync) {
  AtomicFile file(target);
  file.write(bytes);
  file.commit(sync);
}

void remove_temporaries_on_signals() {
  for (const int signal_number : kRemovingSignals) {
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_reraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace vgaintro::io
