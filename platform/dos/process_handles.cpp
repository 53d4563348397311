// The handles a program gets from its parent and gives back at its end.
#include "platform/dos/dos.h"
#include "platform/dos/structures.h"

namespace pc {

// The child shares the parent's open files: each slot copied adds a reference, which
// CloseHandlesOf takes back.
void Dos::InheritHandles(uint16_t parent_psp, uint16_t child_psp) {
  Memory& m = memory();
  dos::PspView parent(m, parent_psp);
  dos::PspView child(m, child_psp);
  const uint32_t from = RealToPhysical(parent.Get<dos::PspLayout::HandlePointer>());
  const uint16_t count = parent.Get<dos::PspLayout::HandleCount>();
  const uint32_t to = PhysicalMake(child_psp, dos::PspLayout::HandleTable::kOffset);
  for (uint16_t h = 0; h < dos::PspLayout::HandleTable::kLength; ++h) {
    // Entries past the parent's count start free: with a count of 5, handles 5 to 19 become FFh.
    uint8_t slot = h < count ? m.Read8(from + h) : 0xFF;
    if (slot >= files_.size() || files_[slot].references == 0) slot = 0xFF;
    if (slot != 0xFF) ++files_[slot].references;
    m.Write8(to + h, slot);
  }
  // The child has its own table of 20, so a parent's handles from 20 up are not passed on.
  child.Set<dos::PspLayout::HandleCount>(dos::PspLayout::HandleTable::kLength);
  child.Set<dos::PspLayout::HandlePointer>(
      RealMake(child_psp, dos::PspLayout::HandleTable::kOffset));
}

void Dos::CloseHandlesOf(uint16_t psp) {
  Memory& m = memory();
  dos::PspView v(m, psp);
  const uint32_t table = RealToPhysical(v.Get<dos::PspLayout::HandlePointer>());
  const uint16_t count = v.Get<dos::PspLayout::HandleCount>();
  for (uint16_t h = 0; h < count && h < 255; ++h) {
    const uint8_t slot = m.Read8(table + h);
    // Several handles can share one slot. With 2 references the first close leaves 1 and the entry
    // stays; the second clears it.
    if (slot < files_.size() && files_[slot].references > 0) {
      if (--files_[slot].references == 0) files_[slot] = SystemFile{};
    }
    m.Write8(table + h, 0xFF);
  }
}

}  // namespace pc
