#include "workstn/utils/manager/appadmin.h"

#include "platform/crt.h"

namespace appadmin {

int appadmin_main(int /*argc*/, char** /*argv*/) {
  crt::printf("appadmin: the Application Manager is not available in this build yet.\n");
  return 1;
}

}  // namespace appadmin
