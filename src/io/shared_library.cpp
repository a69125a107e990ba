#include "io/shared_library.hpp"

#include <dlfcn.h>

#include <utility>

namespace vgaintro::io {

// Only plain names (found by the system's loader in its own directories) or paths the program
// itself chose reach here: nothing from an intro or the command line names a library.
SharedLibrary::SharedLibrary(const char* name, Open how)
    : handle_(dlopen(name, RTLD_NOW | RTLD_LOCAL | (how == Open::only_if_loaded ? RTLD_NOLOAD : 0) |
                               (how == Open::for_good ? RTLD_NODELETE : 0))) {
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : std::string(name) + ": not loaded";
  }
}

SharedLibrary::~SharedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedLibrary::symbol(const char* name) const {
  return handle_ == nullptr ? nullptr : dlsym(handle_, name);
}

RequiredLibrary::RequiredLibrary(const char* name, std::string feature, std::string advice)
    : library_(name, SharedLibrary::Open::for_good),
      name_(name),
      feature_(std::move(feature)),
      advice_(std::move(advice)) {
  if (!library_.loaded()) fail(library_.error());
}

void RequiredLibrary::fail(const std::string& reason) const {
  throw MissingLibrary(feature_ + " needs " + name_ + ": " + reason + "; " + advice_);
}

}  // namespace vgaintro::io
