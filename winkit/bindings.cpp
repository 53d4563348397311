// Key bindings: a function attached to a key for as long as a screen needs
// it, reached through KeyDispatch installed as the key filter.
#include <new>

#include "winkit/keys.h"
#include "winkit/screen.h"

namespace winkit {

// Head of the singly linked list of bindings, newest first. The list owns its nodes: KeyDefine
// allocates them, KeyUndefine and ResetBindings free them.
KeyBinding* key_bindings = nullptr;

namespace {

KeyBinding* FindBinding(int key) {
  for (KeyBinding* b = key_bindings; b != nullptr; b = b->next) {
    if (b->check == KEY_BINDING_CHECK && b->key == key) return b;
  }
  return nullptr;
}

}  // namespace

void ResetBindings() {
  while (key_bindings != nullptr) {
    KeyBinding* next = key_bindings->next;
    delete key_bindings;
    key_bindings = next;
  }
}

}  // namespace winkit

using winkit::key_bindings;

// A key has one binding at most, so a second define fails until KeyUndefine has removed the first.
int16_t KeyDefine(int key, KeyBoundFn function, int32_t argument) {
  if (winkit::FindBinding(key) != nullptr) {
    KitErrno = KIT_ALREADY_DEFINED;
    return -1;
  }
  auto* binding = new (std::nothrow) KeyBinding{};
  if (binding == nullptr) {
    KitErrno = KIT_OUT_OF_MEMORY;
    return -1;
  }
  binding->check = KEY_BINDING_CHECK;
  binding->key = static_cast<int16_t>(key);
  binding->function = function;
  binding->argument = argument;
  binding->next = key_bindings;
  key_bindings = binding;
  return 0;
}

int16_t KeyUndefine(int key) {
  // Walks the links rather than the nodes, so that taking out the first binding, where the link is
  // key_bindings itself, needs no case of its own.
  KeyBinding** link = &key_bindings;
  while (*link != nullptr && (*link)->key != key) link = &(*link)->next;
  if (*link == nullptr) {
    KitErrno = KIT_NOT_FOUND;
    return -1;
  }
  KeyBinding* found = *link;
  *link = found->next;
  found->check = 0;
  delete found;
  return 0;
}

// An unbound key passes through unchanged; otherwise the function's result replaces it. The
// binding is not touched after the call.
int16_t KeyDispatch(int16_t key) {
  KeyBinding* binding = winkit::FindBinding(key);
  if (binding == nullptr || binding->function == nullptr) return key;
  return binding->function(key, binding);
}
