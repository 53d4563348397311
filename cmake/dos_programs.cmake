# DOS programs written in assembly, assembled with nasm into
# ${CMAKE_BINARY_DIR}/dosprogs/. The first line of each source names the
# file it becomes ("; HELLO.COM: ..."), .COM or .EXE.
find_program(NASM_EXECUTABLE nasm REQUIRED)
set(APPMGR_DOS_PROGRAM_DIR ${CMAKE_BINARY_DIR}/dosprogs)
file(MAKE_DIRECTORY ${APPMGR_DOS_PROGRAM_DIR})

# appmgr_dos_programs(target sources...): one file per source, all built
# by target.
function(appmgr_dos_programs target)
  set(outputs)
  foreach(src ${ARGN})
    file(READ ${src} head LIMIT 64)
    if(NOT "${head}" MATCHES "^; ([A-Z0-9_]+\\.(COM|EXE))")
      message(FATAL_ERROR "${src}: the first line must name the program (; NAME.COM: ...)")
    endif()
    set(out ${APPMGR_DOS_PROGRAM_DIR}/${CMAKE_MATCH_1})
    add_custom_command(OUTPUT ${out}
      COMMAND ${NASM_EXECUTABLE} -f bin -o ${out} ${src}
      DEPENDS ${src}
      COMMENT "Assembling ${CMAKE_MATCH_1}")
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
