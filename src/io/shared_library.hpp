// A shared library opened while the program runs instead of when it starts. The video encoders,
// the x86 engine's CPU emulator and SDL pull in well over a hundred libraries between them,
// whose loading cost every command about 70 ms; opened on first use, only the commands that
// use them pay.
#pragma once

#include <stdexcept>
#include <string>

namespace vgaintro::io {

class SharedLibrary {
 public:
  enum class Open {
    load,            // load it (and what it needs) when it is not loaded yet
    for_good,        // the same, and it stays loaded when this closes it (see below)
    only_if_loaded,  // the copy another library has loaded already, or none
  };
  explicit SharedLibrary(const char* name, Open how = Open::load);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  [[nodiscard]] bool loaded() const { return handle_ != nullptr; }
  // Why the library is not loaded: the name and the loader's reason.
  [[nodiscard]] const std::string& error() const { return error_; }

  // The function `name` (searched in the library and those it needs), or null (also when the
  // library is not loaded).
  template <typename F>
  [[nodiscard]] F get(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

 private:
  [[nodiscard]] void* symbol(const char* name) const;
  void* handle_ = nullptr;
  std::string error_;
};

// A library that a feature needs and this machine lacks: the feature stops (a run-time failure,
// status 1), while the rest of the program goes on without it.
class MissingLibrary : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A library a feature cannot do without, kept for the rest of the run: the function pointers
// taken from it stay valid, and so does the memory it points to from its own variables (an
// unloaded library's allocations would look leaked to a leak checker at exit). Failing to load
// it, or a function it lacks, throws MissingLibrary "<feature> needs <name>: <reason>;
// <advice>".
class RequiredLibrary {
 public:
  RequiredLibrary(const char* name, std::string feature, std::string advice);

  template <typename F>
  [[nodiscard]] F function(const char* name) const {
    const F f = library_.get<F>(name);
    if (f == nullptr) fail(std::string("it has no ") + name);
    return f;
  }

 private:
  [[noreturn]] void fail(const std::string& reason) const;
  SharedLibrary library_;
  std::string name_, feature_, advice_;
};

}  // namespace vgaintro::io
