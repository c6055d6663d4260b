/*
 * Loads the synthesiser at run time and fills a table of function pointers that callers use in
 * place of linked calls. synthLibrary does this once, through openSynthLibrary, and hands its
 * callers the same table or null.
 */
#include "platform/media/synth_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform::audio {

std::string synthLibraryFile() { return KRV_SYNTH_LIBRARY_FILE; }

std::unique_ptr<const SynthLibrary> openSynthLibrary(const std::string& file, std::string& problem) {
  // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a tune;
  // RTLD_NODELETE keeps the code mapped even after the dlclose below.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* reason = dlerror();
    problem = "music cannot be played: " + file + " cannot be loaded (" + (reason ? reason : "no reason given") + ")";
    return nullptr;
  }
  auto library = std::make_unique<SynthLibrary>();
// Expanded for each name in KRV_SYNTH_FUNCTIONS, giving up at the first one missing; the
// unique_ptr then frees the half-filled table.
#define KRV_FIND_FUNCTION(name)                                                      \
  library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));         \
  if (!library->name) {                                                              \
    problem = "music cannot be played: " + file + " has no function " #name;         \
    dlclose(handle);                                                                 \
    return nullptr;                                                                  \
  }
  KRV_SYNTH_FUNCTIONS(KRV_FIND_FUNCTION)
#undef KRV_FIND_FUNCTION
  problem.clear();
  return library;
}

const SynthLibrary* synthLibrary() {
  // The initialiser runs once even when several threads call together, and a failure is remembered
  // as null and not retried.
  static const SynthLibrary* const library = [] {
    std::string problem;
    // Kept for the run, as the library is: a voice may be destroyed as the program ends.
    const SynthLibrary* opened = openSynthLibrary(synthLibraryFile(), problem).release();
    if (!opened) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return opened;
    }
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      opened->fluid_set_log_function(level, nullptr, nullptr);
    return opened;
  }();
  return library;
}

}  // namespace platform::audio
