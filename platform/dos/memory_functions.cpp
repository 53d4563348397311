// DOS memory functions: 48h allocate, 49h free, 4Ah resize, 58h the
// allocation strategy, over the MCB chain the running program shares with
// the rest of conventional memory.
#include "platform/dos/dos.h"
#include "platform/dos/memory_blocks.h"

namespace pc::dos {

void RegisterMemoryFunctions(Dos& d) {
  // 48h: BX paragraphs; AX the block's segment, or error 8 with BX the
  // largest block there is.
  d.SetFunction(0x48, [&d](Regs& r) -> uint16_t {
    uint16_t segment = 0, largest = 0;
    const Error e = AllocateBlock(d.memory(), d.current_psp(), r.bx, segment, largest);
    if (e == kInsufficientMemory) r.bx = largest;
    if (e != kOk) return e;
    r.ax = segment;
    return kOk;
  });
  // 49h: ES the block to free.
  d.SetFunction(0x49, [&d](Regs& r) -> uint16_t { return FreeBlock(d.memory(), r.es); });
  // 4Ah: ES the block, BX its new size; error 8 with BX the most it can
  // have.
  d.SetFunction(0x4A, [&d](Regs& r) -> uint16_t {
    uint16_t largest = 0;
    const Error e = ResizeBlock(d.memory(), r.es, r.bx, largest);
    if (e == kInsufficientMemory) r.bx = largest;
    return e;
  });
  // 58h: the strategy is always first fit (00h); setting it is taken.
  d.SetFunction(0x58, [](Regs& r) -> uint16_t {
    if (r.al() == 0x00) {
      r.ax = 0;
      return kOk;
    }
    if (r.al() == 0x01) return kOk;
    return kInvalidFunction;
  });
}

}  // namespace pc::dos
