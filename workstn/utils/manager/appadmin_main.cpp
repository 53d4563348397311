// The host entry point of appadmin: hands over to the workstation, which
// runs the program with the command line as DOS gives it.
#include "platform/program.h"
#include "workstn/utils/manager/appadmin.h"

int main(int argc, char** argv) {
  pc::ProgramHelp help;
  help.name = "appadmin";
  help.purpose =
      "appadmin: the Application Manager, which keeps the application database that\nappmenu reads "
      "(add, edit, delete, list, select, merge, copy, export).";
  help.environment = "DATAFILE, TAVIXDVR, TAVIXSERVERS";
  pc::RunProgram("C:\\APPADMIN.EXE", argc, argv, appadmin::appadmin_main, help);
}
