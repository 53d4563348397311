// The host entry point of appmenu: hands over to the workstation, which
// runs the program with the command line as DOS gives it.
#include "platform/program.h"
#include "workstn/utils/manager/appmenu.h"

int main(int argc, char** argv) {
  pc::RunProgram("C:\\APPMENU.EXE", argc, argv, appmenu::appmenu_main);
}
