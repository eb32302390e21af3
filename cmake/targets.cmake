# What every target of ours shares, as targets to link rather than settings
# of the whole tree.
#
#   quorva_warnings    the warnings our own code is held to
#   quorva_instrument  the sanitizers (QUORVA_SANITIZE) and the fuzzers'
#                      coverage (QUORVA_FUZZ), for everything compiled here,
#                      FreeType from source included
#   quorva_flags       both, for our own targets

add_library(quorva_warnings INTERFACE)
target_compile_options(quorva_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)

add_library(quorva_instrument INTERFACE)
if(QUORVA_SANITIZE)
  # -O1, as the sanitizers' own advice has it: several times faster than none
  # (the icon tool's run took three minutes), every check still made.
  target_compile_options(quorva_instrument INTERFACE
    -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(quorva_instrument INTERFACE -fsanitize=address,undefined)
endif()
if(QUORVA_FUZZ)
  # Every library is instrumented for the fuzzers' coverage, not only the
  # fuzz targets themselves; the sanitizers' runtime takes the coverage
  # callbacks in the programs that are not fuzzers.
  target_compile_options(quorva_instrument INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(quorva_instrument INTERFACE -fsanitize=fuzzer-no-link)
endif()

add_library(quorva_flags INTERFACE)
target_link_libraries(quorva_flags INTERFACE quorva_warnings quorva_instrument)
# Each function and object in a section of its own, so that the game
# program's link leaves out what it never calls.
target_compile_options(quorva_flags INTERFACE -ffunction-sections -fdata-sections)

# quorva_library(name [STATIC|SHARED|INTERFACE] source...): a library of
# ours, its headers named from the top of the tree ("platform/platform.h").
function(quorva_library name)
  add_library(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quorva_flags)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# quorva_executable(name source...): a program of ours.
function(quorva_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE quorva_flags)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# The game's data files, made by the tools under tools/ and committed: their
# names (QUORVA_PANEL_FILE_NAMES the panels' alone) and their paths.
include(${CMAKE_CURRENT_LIST_DIR}/file_names.cmake)
quorva_read_file_names(${PROJECT_SOURCE_DIR}/present/file_names.h font_file panel_files)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/present/file_names.h)
set(QUORVA_PANEL_FILE_NAMES ${panel_files})
set(QUORVA_DATA_FILE_NAMES ${font_file} ${panel_files})
list(TRANSFORM QUORVA_DATA_FILE_NAMES PREPEND ${PROJECT_SOURCE_DIR}/data/ OUTPUT_VARIABLE QUORVA_DATA_FILES)

# quorva_copy_files(target folder file...): a target, built with ALL, that
# keeps copies of the files in the folder.
function(quorva_copy_files target folder)
  set(copies)
  foreach(f ${ARGN})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${folder}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${folder}/${name}
      DEPENDS ${f} VERBATIM)
    list(APPEND copies ${folder}/${name})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${copies})
endfunction()
