/*
 * Holds the registered dialogs, accelerators and strings in one locked registry, and serves the
 * resource lookups from it. Named resources are stored and found through resourceKey(), so both
 * sides agree on spelling, while strings go by the low 16 bits of their id. Registering a key
 * again replaces its entry, and lookups return copies that stay valid after the lock is released.
 */
#include "platform/ui/resources.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/core/cp932.h"

namespace platform::ui {

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, DialogTemplate> dialogs;
  std::map<std::string, std::vector<ACCEL>> accelerators;
  std::map<UINT, std::string> strings;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::string resourceKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  if (!name) return {};
  std::string key(name);
  if (key.size() > 1 && key[0] == '#') {
    std::size_t digits = key.find_first_not_of("0123456789", 1);
    // Leading zeros and high bits drop out: "#0123" gives "#123" and "#65537" gives "#1".
    if (digits == std::string::npos) return "#" + std::to_string(std::stoul(key.substr(1)) & 0xFFFF);
  }
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

void registerDialogTemplate(LPCSTR name, const DialogTemplate& dialog) {
  std::lock_guard guard(registry().lock);
  // Only the item list is copied in depth; captions, class names and other texts stay pointers, so
  // they must outlive the registry entry.
  registry().dialogs[resourceKey(name)] = dialog;
}

std::optional<DialogTemplate> findDialogTemplate(LPCSTR name) {
  std::lock_guard guard(registry().lock);
  auto it = registry().dialogs.find(resourceKey(name));
  if (it == registry().dialogs.end()) return std::nullopt;
  return it->second;
}

void registerAcceleratorTable(LPCSTR name, const std::vector<ACCEL>& entries) {
  std::lock_guard guard(registry().lock);
  registry().accelerators[resourceKey(name)] = entries;
}

std::optional<std::vector<ACCEL>> findAcceleratorTable(LPCSTR name) {
  std::lock_guard guard(registry().lock);
  auto it = registry().accelerators.find(resourceKey(name));
  if (it == registry().accelerators.end()) return std::nullopt;
  return it->second;
}

void registerString(UINT id, const char* text) {
  std::lock_guard guard(registry().lock);
  // A null text is stored as empty, and LoadStringA then returns 0 for it.
  registry().strings[id & 0xFFFF] = text ? text : "";
}

}  // namespace platform::ui

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  auto id = reinterpret_cast<std::uintptr_t>(name);
  // The handle is the number itself, so it must not be dereferenced.
  return id >= 32512 && id <= 32516 ? reinterpret_cast<HICON>(id) : nullptr;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  using namespace platform::ui;
  std::string text;
  {
    std::lock_guard guard(registry().lock);
    auto it = registry().strings.find(id & 0xFFFF);
    if (it == registry().strings.end()) {
      buffer[0] = '\0';
      return 0;
    }
    text = it->second;
  }
  // One byte is kept for the terminator: a buffer of 8 takes at most 7 bytes of text, and the
  // returned length leaves the terminator out.
  std::size_t length = cp932::safeCutLength(text, static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
