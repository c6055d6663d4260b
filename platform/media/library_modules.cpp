/*
 * Answers library loading calls from a fixed table of built-in entry points, without loading
 * anything. A module handle is the address of a table entry, so it can be recognised later by
 * comparing addresses. The availability map and the load count share one mutex.
 */
#include "platform/media/library_modules.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>

#include "platform/media/direct_sound.h"

namespace {

struct ProvidedLibrary {
  const char* name;
  const char* entryName;
  // Held as a generic function pointer; callers must cast it back to the entry's real type before
  // calling it.
  FARPROC entry;
};

const ProvidedLibrary kLibraries[] = {
    {"dsound.dll", "DirectSoundCreate", reinterpret_cast<FARPROC>(&DirectSoundCreate)},
};

struct ModuleState {
  std::mutex mutex;
  // Keyed by lower-case name, matching the spelling in kLibraries; a missing name counts as
  // available.
  std::map<std::string, bool> unavailable;
  int loaded = 0;
};

ModuleState& modules() {
  static ModuleState s;
  return s;
}

const ProvidedLibrary* libraryOf(HMODULE module) {
  for (const auto& library : kLibraries)
    if (reinterpret_cast<HMODULE>(const_cast<ProvidedLibrary*>(&library)) == module) return &library;
  return nullptr;
}

std::string lowerCase(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) return nullptr;
  ModuleState& s = modules();
  std::lock_guard<std::mutex> guard(s.mutex);
  for (const auto& library : kLibraries) {
    if (strcasecmp(library.name, name) != 0) continue;
    // A name not seen before is inserted here as false, so it loads.
    if (s.unavailable[library.name]) return nullptr;
    ++s.loaded;
    return reinterpret_cast<HMODULE>(const_cast<ProvidedLibrary*>(&library));
  }
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  if (!libraryOf(module)) return FALSE;
  ModuleState& s = modules();
  std::lock_guard<std::mutex> guard(s.mutex);
  --s.loaded;
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  const ProvidedLibrary* library = libraryOf(module);
  if (!library || !name || std::strcmp(library->entryName, name) != 0) return nullptr;
  return library->entry;
}

namespace platform {

bool setLibraryAvailable(std::string_view name, bool available) {
  ModuleState& s = modules();
  std::lock_guard<std::mutex> guard(s.mutex);
  // Lower-casing makes the setting apply however the caller spells the name.
  bool& unavailable = s.unavailable[lowerCase(name)];
  bool previous = !unavailable;
  unavailable = !available;
  return previous;
}

int loadedModuleCount() {
  ModuleState& s = modules();
  std::lock_guard<std::mutex> guard(s.mutex);
  return s.loaded;
}

}  // namespace platform
