# Debian's small INI reader for the player's settings file, as the target
# quorva_inih: the system's library (libinih-dev) where the build runs on
# the system it builds for; for the Windows program and the browser, its one
# source file from Debian's source package (scripts/debian-source.sh),
# compiled with the build's own flags.
# On Debian its static archive: the reader is one small file, and a program
# that loads no library more starts as it did (under a small address-space
# limit too). A cross build for another Debian architecture finds that
# one's.
option(QUORVA_INIH_SHARED "Link the system's shared INI reader, not its static archive (the Debian package)" OFF)
if(NOT WIN32 AND NOT EMSCRIPTEN AND QUORVA_INIH_SHARED)
  # The Debian package links the shared library, as Debian's programs do.
  pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
  add_library(quorva_inih INTERFACE)
  target_link_libraries(quorva_inih INTERFACE PkgConfig::INIH)
  return()
elseif(NOT WIN32 AND NOT EMSCRIPTEN)
  pkg_check_modules(INIH REQUIRED inih)
  find_library(QUORVA_INIH_ARCHIVE NAMES libinih.a HINTS ${INIH_LIBRARY_DIRS} REQUIRED)
  add_library(quorva_inih INTERFACE)
  target_include_directories(quorva_inih SYSTEM INTERFACE ${INIH_INCLUDE_DIRS})
  target_link_libraries(quorva_inih INTERFACE ${QUORVA_INIH_ARCHIVE})
  return()
endif()

set(inih_dest "${QUORVA_DEPS_DIR}/libinih")
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/debian-source.sh libinih ${inih_dest}
  RESULT_VARIABLE inih_result
  OUTPUT_VARIABLE inih_output
  OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE ".*\n" "" inih_source "${inih_output}")
if(NOT inih_result EQUAL 0 OR NOT EXISTS ${inih_source}/ini.c)
  message(FATAL_ERROR "libinih's source package could not be had (see above); "
                      "this build compiles the settings file's reader from it.")
endif()
add_library(quorva_inih STATIC ${inih_source}/ini.c)
target_include_directories(quorva_inih SYSTEM PUBLIC ${inih_source})
