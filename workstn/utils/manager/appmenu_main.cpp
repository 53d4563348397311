// The host entry point of appmenu: hands over to the workstation, which
// runs the program with the command line as DOS gives it.
#include "platform/program.h"
#include "workstn/utils/manager/appmenu.h"

int main(int argc, char** argv) {
  pc::ProgramHelp help;
  help.name = "appmenu";
  help.purpose =
      "appmenu: the Application Menu, which lists the applications this workstation\ncan start and "
      "prepares the chosen one (its CD volumes mounted or NetWare\ndrives mapped, a batch file "
      "written for the menu batch file to run).";
  help.environment = "DATAFILE, TAVIXDVR, TAVIXSERVERS";
  pc::RunProgram("C:\\APPMENU.EXE", argc, argv, appmenu::appmenu_main, help);
}
