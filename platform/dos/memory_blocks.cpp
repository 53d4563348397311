/*
 * Manages memory as a chain of headers that lie in the machine's own memory, each one paragraph in
 * front of its block; a header's size leads to the next. Nothing is cached between calls, so
 * whatever a program writes over a header is what the next call sees. Allocation, the
 * largest-block query, freeing and the check behind resizing go through Walk, which tests each
 * header before using it. Freeing only marks the owner; JoinFree merges free neighbours later,
 * when another call reaches them.
 */
#include "platform/dos/memory_blocks.h"

#include "platform/dos/conventional.h"
#include "platform/dos/structures.h"

namespace pc::dos {

namespace {

using L = McbLayout;

// The chain can never be longer than one block per paragraph.
constexpr int kMaxBlocks = kMemoryEnd;

uint16_t NextMcb(uint16_t mcb, uint16_t size) { return static_cast<uint16_t>(mcb + 1 + size); }

bool Valid(const McbView& v) {
  const uint8_t type = v.Get<L::Type>();
  return type == L::kMiddle || type == L::kLast;
}

// Joins the free blocks that follow the free block at mcb into it.
void JoinFree(Memory& mem, uint16_t mcb) {
  McbView v(mem, mcb);
  while (v.Get<L::Type>() == L::kMiddle) {
    McbView next(mem, NextMcb(mcb, v.Get<L::Size>()));
    // An invalid neighbour is left unjoined, so a walk still meets it and reports the broken
    // chain.
    if (!Valid(next) || next.Get<L::Owner>() != L::kOwnerFree) return;
    // The swallowed header becomes usable space too: free blocks of 4 and 5 paragraphs join to 10.
    const uint32_t joined = uint32_t{v.Get<L::Size>()} + 1 + next.Get<L::Size>();
    if (joined > 0xFFFF) return;
    // Taking over the neighbour's type keeps the end-of-chain mark, which also ends this loop.
    v.Set<L::Type>(next.Get<L::Type>());
    v.Set<L::Size>(static_cast<uint16_t>(joined));
  }
}

// Cuts the block at mcb to paragraphs; the rest becomes a free block.
void Split(Memory& mem, uint16_t mcb, uint16_t paragraphs) {
  McbView v(mem, mcb);
  const uint16_t size = v.Get<L::Size>();
  // A block that is too small is left alone without any report, so callers compare sizes first.
  if (size <= paragraphs) return;
  const auto rest_mcb = NextMcb(mcb, paragraphs);
  McbView rest(mem, rest_mcb);
  mem.Fill(PhysicalMake(rest_mcb, 0), 0, L::kSize);
  rest.Set<L::Type>(v.Get<L::Type>());
  rest.Set<L::Owner>(L::kOwnerFree);
  // The new header costs one paragraph: cutting 10 to 4 leaves 5 free, and cutting 10 to 9 leaves
  // a valid free block of size 0.
  rest.Set<L::Size>(static_cast<uint16_t>(size - paragraphs - 1));
  v.Set<L::Type>(L::kMiddle);
  v.Set<L::Size>(paragraphs);
  JoinFree(mem, rest_mcb);
}

// Calls visit(mcb) for each block; false from visit stops the walk. The
// result is false when the chain is broken.
template <typename Visit>
bool Walk(Memory& mem, Visit visit) {
  uint16_t mcb = kFirstMcb;
  for (int i = 0; i < kMaxBlocks; ++i) {
    McbView v(mem, mcb);
    if (!Valid(v)) return false;
    // The visit comes before type and size are read, so after a join the step passes the whole
    // joined block. Stopping here counts as intact, though later headers were not looked at.
    if (!visit(mcb)) return true;
    if (v.Get<L::Type>() == L::kLast) return true;
    const uint32_t next = uint32_t{mcb} + 1 + v.Get<L::Size>();
    // Each step goes upward and must stay below FFFFh, so a bad size cannot send the walk round in
    // a circle.
    if (next >= 0xFFFF) return false;
    mcb = static_cast<uint16_t>(next);
  }
  return false;
}

bool IsBlock(Memory& mem, uint16_t segment) {
  bool found = false;
  const bool intact = Walk(mem, [&](uint16_t mcb) {
    found = static_cast<uint16_t>(mcb + 1) == segment;
    return !found;
  });
  return intact && found;
}

}  // namespace

uint16_t LargestFreeBlock(Memory& mem, uint16_t* segment) {
  uint16_t largest = 0;
  uint16_t at = 0;
  Walk(mem, [&](uint16_t mcb) {
    McbView v(mem, mcb);
    if (v.Get<L::Owner>() == L::kOwnerFree) {
      JoinFree(mem, mcb);
      if (v.Get<L::Size>() > largest) {
        largest = v.Get<L::Size>();
        at = static_cast<uint16_t>(mcb + 1);
      }
    }
    return true;
  });
  // With a broken chain this covers the free blocks before the break; 0 means none had any room.
  if (segment != nullptr) *segment = at;
  return largest;
}

Error AllocateBlock(Memory& mem, uint16_t owner, uint16_t paragraphs, uint16_t& segment,
                    uint16_t& largest) {
  largest = 0;
  uint16_t found = 0;
  const bool intact = Walk(mem, [&](uint16_t mcb) {
    McbView v(mem, mcb);
    if (v.Get<L::Owner>() != L::kOwnerFree) return true;
    JoinFree(mem, mcb);
    const uint16_t size = v.Get<L::Size>();
    if (size >= paragraphs) {
      found = mcb;
      return false;
    }
    if (size > largest) largest = size;
    return true;
  });
  if (!intact) return kArenaTrashed;
  // Zero can mean "none found" because the chain starts above it.
  if (found == 0) return kInsufficientMemory;
  Split(mem, found, paragraphs);
  McbView v(mem, found);
  v.Set<L::Owner>(owner);
  segment = static_cast<uint16_t>(found + 1);
  return kOk;
}

Error FreeBlock(Memory& mem, uint16_t segment) {
  // Ownership is not checked, and freeing a free block again succeeds while its header is still in
  // the chain.
  if (!IsBlock(mem, segment)) return kInvalidMemoryBlock;
  McbView(mem, static_cast<uint16_t>(segment - 1)).Set<L::Owner>(L::kOwnerFree);
  return kOk;
}

Error ResizeBlock(Memory& mem, uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  if (!IsBlock(mem, segment)) return kInvalidMemoryBlock;
  const auto mcb = static_cast<uint16_t>(segment - 1);
  McbView v(mem, mcb);
  const uint16_t size = v.Get<L::Size>();
  if (paragraphs <= size) {
    Split(mem, mcb, paragraphs);
    return kOk;
  }
  // Growing: the free blocks right behind are taken in.
  uint32_t room = size;
  if (v.Get<L::Type>() == L::kMiddle) {
    const uint16_t next_mcb = NextMcb(mcb, size);
    McbView next(mem, next_mcb);
    if (Valid(next) && next.Get<L::Owner>() == L::kOwnerFree) {
      JoinFree(mem, next_mcb);
      room += 1u + next.Get<L::Size>();
      if (room >= paragraphs && room <= 0xFFFF) {
        // The type must be taken over before Split, which hands it to the remainder. A block of 4
        // with 5 free behind has room for 10; growing it to 7 leaves 2 free.
        v.Set<L::Type>(next.Get<L::Type>());
        v.Set<L::Size>(static_cast<uint16_t>(room));
        Split(mem, mcb, paragraphs);
        return kOk;
      }
    }
  }
  largest = static_cast<uint16_t>(room > 0xFFFF ? 0xFFFF : room);
  return kInsufficientMemory;
}

void FreeBlocksOf(Memory& mem, uint16_t owner) {
  Walk(mem, [&](uint16_t mcb) {
    McbView v(mem, mcb);
    if (v.Get<L::Owner>() == owner) v.Set<L::Owner>(L::kOwnerFree);
    return true;
  });
}

// Does not look the segment up in the chain, so the caller must pass the start of a real block;
// the owner is replaced along with the name.
void NameBlock(Memory& mem, uint16_t segment, uint16_t owner, std::string_view name) {
  McbView v(mem, static_cast<uint16_t>(segment - 1));
  v.Set<L::Owner>(owner);
  v.SetBytes<L::Name>(name.substr(0, 8), '\0');
}

}  // namespace pc::dos
