# Host programs used during the build (the packer and the stand-in
# distribution assembler). They run on the build machine, so they are compiled
# with the native compiler, not the cross toolchain.
find_program(MIRVO_HOST_CXX NAMES c++ g++ REQUIRED)
set(MIRVO_HOST_BIN ${CMAKE_BINARY_DIR}/host)
file(MAKE_DIRECTORY ${MIRVO_HOST_BIN})

# mirvo_host_program(<name> SOURCES <files...> [HEADERS <files...>]) -> ${MIRVO_HOST_BIN}/<name>,
# and a target host_<name> that builds it.
function(mirvo_host_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS" ${ARGN})
  set(out ${MIRVO_HOST_BIN}/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${MIRVO_HOST_CXX} -std=c++17 -O2 -Wall -Wextra
            -I${CMAKE_SOURCE_DIR} ${ARG_SOURCES} -o ${out}
    DEPENDS ${ARG_SOURCES} ${ARG_HEADERS}
    COMMENT "Host tool ${name}"
    VERBATIM)
  add_custom_target(host_${name} DEPENDS ${out})
  set(MIRVO_HOST_${name} ${out} PARENT_SCOPE)
endfunction()
