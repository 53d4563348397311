/*
 * Opens the emulator's shared library at run time and fills a table of function pointers from it
 * by name. The work is done once, inside the initialization of a static, and its result, good or
 * bad, is kept: a later call gets the same table or the same error text, without another try.
 */
#include "platform/cpu/unicorn_library.h"

#include <dlfcn.h>

namespace pc::cpu {

namespace {

struct Loaded {
  UnicornCalls calls{};
  bool ok = false;
  std::string error;
};

template <typename F>
bool Bind(void* library, const char* name, F& slot, std::string& error) {
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    error = std::string("the CPU emulator library has no ") + name;
    return false;
  }
  // F is deduced from the slot, so the pointer takes the type declared in the library's own
  // header.
  slot = reinterpret_cast<F>(symbol);
  return true;
}

Loaded Load() {
  Loaded l;
  void* library = ::dlopen(APPMGR_UNICORN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = ::dlerror();
    l.error = std::string("the CPU emulator library could not be loaded: ") +
              (why != nullptr ? why : APPMGR_UNICORN_LIBRARY);
    return l;
  }
  UnicornCalls& c = l.calls;
  // The chain stops at the first missing name, so the error tells of that one and later slots stay
  // null.
  l.ok = Bind(library, "uc_open", c.open, l.error) && Bind(library, "uc_close", c.close, l.error) &&
         Bind(library, "uc_strerror", c.strerror, l.error) &&
         Bind(library, "uc_mem_map_ptr", c.mem_map_ptr, l.error) &&
         Bind(library, "uc_hook_add", c.hook_add, l.error) &&
         Bind(library, "uc_ctl", c.ctl, l.error) &&
         Bind(library, "uc_emu_start", c.emu_start, l.error) &&
         Bind(library, "uc_emu_stop", c.emu_stop, l.error) &&
         Bind(library, "uc_reg_read_batch", c.reg_read_batch, l.error) &&
         Bind(library, "uc_reg_write_batch", c.reg_write_batch, l.error);
  // The library stays loaded to the end of the process, bound or not.
  return l;
}

}  // namespace

const UnicornCalls* Unicorn(std::string& error) {
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}

}  // namespace pc::cpu
