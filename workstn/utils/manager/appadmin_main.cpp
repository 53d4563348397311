// The host entry point of appadmin: hands over to the workstation, which
// runs the program with the command line as DOS gives it.
#include "platform/program.h"
#include "workstn/utils/manager/appadmin.h"

int main(int argc, char** argv) {
  pc::RunProgram("C:\\APPADMIN.EXE", argc, argv, appadmin::appadmin_main);
}
