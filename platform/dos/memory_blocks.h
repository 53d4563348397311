// The memory control block chain of conventional memory, from the first
// MCB at 0100h to the last ('Z') block: allocation, release and resizing
// as DOS does them (first fit; free neighbours joined as they are met).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/errors.h"
#include "platform/memory.h"

namespace pc::dos {

// A block of paragraphs for owner; on kInsufficientMemory largest is the
// biggest block there is. A corrupt chain gives kArenaTrashed.
Error AllocateBlock(Memory& mem, uint16_t owner, uint16_t paragraphs, uint16_t& segment,
                    uint16_t& largest);
// The biggest free block (after joining free neighbours); 0 when none.
uint16_t LargestFreeBlock(Memory& mem, uint16_t* segment = nullptr);
// kInvalidMemoryBlock when segment is not the start of a block of the
// chain.
Error FreeBlock(Memory& mem, uint16_t segment);
// Grows or shrinks the block at segment; when it cannot grow, largest is
// the most it can have and the block keeps its size.
Error ResizeBlock(Memory& mem, uint16_t segment, uint16_t paragraphs, uint16_t& largest);
// Frees every block owned by owner.
void FreeBlocksOf(Memory& mem, uint16_t owner);
// Sets the owner's name in a block's MCB (the program name, up to 8).
void NameBlock(Memory& mem, uint16_t segment, uint16_t owner, std::string_view name);

}  // namespace pc::dos
