/*
 * Connects plain function calls to the stack of engines. The first RunX86 makes the session and
 * publishes it in g_session; a nested run finds it there and pushes another engine. The other
 * calls act on the innermost engine and have no effect when there is none.
 */
#include "platform/cpu/x86.h"

#include <cstdio>
#include <memory>

#include "platform/cpu/session.h"

namespace pc {

namespace {
cpu::Session* g_session = nullptr;

cpu::Engine* Innermost() { return g_session == nullptr ? nullptr : g_session->Innermost(); }
}  // namespace

X86Outcome RunX86(Machine& m, const X86Registers& start) {
  std::unique_ptr<cpu::Session> owned;
  cpu::Engine* outer = Innermost();
  if (g_session == nullptr) {
    owned = std::make_unique<cpu::Session>(m);
    g_session = owned.get();
  }
  // Locals are destroyed in reverse order: the engine is popped first, then g_session is cleared,
  // and only then does owned destroy the session. A nested run owns nothing and leaves g_session
  // alone.
  struct Release {
    std::unique_ptr<cpu::Session>& owned;
    ~Release() {
      if (owned) g_session = nullptr;
    }
  } release{owned};

  std::string error;
  cpu::Engine* engine = g_session->Push(error);
  if (engine == nullptr) {
    X86Outcome o;
    o.fault = "the CPU emulator could not be started: " + error;
    return o;
  }
  struct Pop {
    cpu::Session* s;
    cpu::Engine* outer;
    ~Pop() {
      s->Pop();
      // The inner program may have been loaded over code the outer engine
      // translated once, or rewritten the outer program's memory.
      if (outer != nullptr) outer->Forget(0, kMemorySize + 0x10000);
    }
  } pop{g_session, outer};
  return engine->Run(start);
}

void EndX86Program() {
  if (cpu::Engine* e = Innermost()) e->RequestEnd();
}

bool X86Calling() {
  cpu::Engine* e = Innermost();
  return e != nullptr && e->serving();
}

const X86Registers& X86Caller() {
  static const X86Registers kNone;
  cpu::Engine* e = Innermost();
  return e != nullptr ? e->caller() : kNone;
}

void X86RaiseBreak() {
  if (cpu::Engine* e = Innermost()) e->RequestBreak();
}

void X86CodeWritten(uint32_t linear, uint32_t size) {
  if (cpu::Engine* e = Innermost()) e->Forget(linear, size);
}

}  // namespace pc
