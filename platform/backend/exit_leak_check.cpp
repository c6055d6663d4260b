/*
 * Under AddressSanitizer, suppresses leaks by library name and pins graphics drivers already
 * loaded.
 */
#include "platform/backend/exit_leak_check.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace platform::backend {

void keepGraphicsDriverNamedForLeakCheck() {
#if defined(__SANITIZE_ADDRESS__)
  // Names are gathered first, so that dlopen runs outside the loader's iteration.
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const char* name = info->dlpi_name;
        const std::size_t length = name ? std::strlen(name) : 0;
        if (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0)
          static_cast<std::vector<std::string>*>(found)->push_back(name);
        return 0;
      },
      &drivers);
  // NOLOAD touches only a library still loaded; NODELETE keeps it mapped through later dlclose
  // calls, so the handle is dropped.
  for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace platform::backend
