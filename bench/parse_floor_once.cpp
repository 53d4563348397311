// The parse floor of one database file, once, in a process of its own:
// the heap set up as the programs set theirs up, the file parsed into the
// list as bench_database.h's floor does, and the process ends. The
// status is 0 when the file held applications, 1 otherwise.

#include <unistd.h>

#include "bench/bench_database.h"
#include "platform/workstation/heap.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  pc::PrepareProgramHeap();
  bench::ParseFloor floor;
  floor.Load(argv[1]);
  ::_exit(app_count > 0 ? 0 : 1);
}
