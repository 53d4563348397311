// The host heap of a program's process.
#pragma once

namespace pc {

// Sets the process's heap up before the program allocates anything: a
// reserve of address space that the heap grows into without asking the
// host again, handed to the host as memory it may back with 2 MiB pages
// where it offers them (transparent huge pages), and large blocks (a long
// pick list's window contents) taken from that heap too. A program that
// loads tens of thousands of records then takes one page fault per 2 MiB
// instead of one per 4 KiB, and far fewer TLB misses walking them. Where
// the host offers no huge pages, or the heap cannot be reserved, nothing
// changes but the reserve.
void PrepareProgramHeap();

}  // namespace pc
