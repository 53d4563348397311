# What `cmake --install` puts under the prefix, and the Debian package that
# CPack makes of it: the two programs and the two host tools, their manual
# pages, the documentation, and the demo workstation (installed read-only;
# `appmanager-demo` runs it from a per-user copy).
include(GNUInstallDirs)

set(appmgr_installed_programs appmenu appadmin workstation appdb)
foreach(program ${appmgr_installed_programs})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/appmanager-demo
        DESTINATION ${CMAKE_INSTALL_BINDIR})

file(GLOB appmgr_man1 CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
file(GLOB appmgr_man5 CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.5)
install(FILES ${appmgr_man1} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${appmgr_man5} DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
        PATTERN "man" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The demo without anything a run leaves behind.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/demo/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/appmanager/demo
        USE_SOURCE_PERMISSIONS
        PATTERN "*.state.toml" EXCLUDE
        PATTERN "*.state.toml.lock" EXCLUDE
        PATTERN "*.tmp.*" EXCLUDE)

# The demo's DOS program as the build assembled it; appmanager-demo puts it
# on the discs of the per-user copy, as examples/demo/dos/install.sh does.
install(FILES ${APPMGR_DOS_PROGRAM_DIR}/VIEW.COM
        DESTINATION ${CMAKE_INSTALL_DATADIR}/appmanager/dosprogs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME appmanager)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Application manager maintainers <appmanager@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "menu and administration of CD-ROM and NetWare applications on a simulated DOS workstation")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "appmenu offers the applications a workstation can start, mounts their\n CD volumes or maps their NetWare volumes and writes the batch file that\n starts them; appadmin keeps the application database. Both run on a\n simulated DOS workstation described in one file; workstation and appdb\n look after it and the database from the shell.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The CPU emulator is loaded at run time, so shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ncurses-base, ${APPMGR_UNICORN_PACKAGE}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
