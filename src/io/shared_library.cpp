#include "io/shared_library.hpp"

#include <dlfcn.h>

namespace vgaintro::io {

// Only plain names (found by the system's loader in its own directories) or paths the program
// itself chose reach here: nothing from an intro or the command line names a library.
SharedLibrary::SharedLibrary(const char* name, Open how)
    : handle_(
          dlopen(name, RTLD_NOW | RTLD_LOCAL | (how == Open::only_if_loaded ? RTLD_NOLOAD : 0))) {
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

}  // namespace vgaintro::io
