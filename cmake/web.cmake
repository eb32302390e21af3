# The browser build (configured with Emscripten's toolchain): the game over
# the web backend, as a static folder `site/` in the build tree holding the
# page, its JavaScript, the WebAssembly and the data files.
add_library(quorva_web STATIC ${CMAKE_SOURCE_DIR}/platform/web/web.cpp)
target_link_libraries(quorva_web PUBLIC quorva_platform_core)

set(QUORVA_SITE_DIR ${CMAKE_BINARY_DIR}/site)
add_executable(quorva_web_game ${CMAKE_SOURCE_DIR}/game/main.cpp)
target_link_libraries(quorva_web_game PRIVATE quorva_game quorva_web)
set_target_properties(quorva_web_game PROPERTIES
  OUTPUT_NAME quorva SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${QUORVA_SITE_DIR})
# The game's waits suspend it (ASYNCIFY) so the browser runs meanwhile; the
# page makes a fresh instance for every game (MODULARIZE).
target_link_options(quorva_web_game PRIVATE
  -Os
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createQuorva
  -sENVIRONMENT=web -sFILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0)

set(site_files)
foreach(f ${CMAKE_SOURCE_DIR}/platform/web/index.html ${QUORVA_DATA_FILES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${QUORVA_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVA_SITE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${QUORVA_SITE_DIR}/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND site_files ${QUORVA_SITE_DIR}/${name})
endforeach()
add_custom_target(site ALL DEPENDS ${site_files} quorva_web_game)
