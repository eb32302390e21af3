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
# page makes a fresh instance for every game (MODULARIZE). never-waits.json
# names the code that never waits (FreeType, the font toolbox, text and
# strings, the C library's files and printing), left as it is: a third of the
# code is spared the instrumentation. What may end in a report (which waits
# for a key) stays instrumented.
target_link_options(quorva_web_game PRIVATE
  -Os
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createQuorva
  -sENVIRONMENT=web -sFILESYSTEM=1 -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=0
  "SHELL:-s ASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/platform/web/never-waits.json")
set_property(TARGET quorva_web_game APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/never-waits.json)

# The page, its script and manifest, the data files and the icons.
set(QUORVA_WEB_DIR ${CMAKE_SOURCE_DIR}/platform/web)
# The tab's icon (32), and the manifest's for a home screen or a desktop:
# 192, the scalable one for every larger size, the maskable 512. The 512 of
# the desktop is left out: the scalable one draws the same, at a fortieth of
# its download.
set(QUORVA_ICONS)
foreach(name quorva-32.png quorva-192.png quorva-maskable-512.png quorva.svg)
  list(APPEND QUORVA_ICONS ${CMAKE_SOURCE_DIR}/data/icons/${name})
endforeach()
set(site_files)
foreach(f ${QUORVA_WEB_DIR}/index.html ${QUORVA_WEB_DIR}/page.js ${QUORVA_WEB_DIR}/manifest.webmanifest
          ${QUORVA_DATA_FILES} ${QUORVA_ICONS})
  get_filename_component(name ${f} NAME)
  if(f IN_LIST QUORVA_ICONS)
    set(name icons/${name})
  endif()
  get_filename_component(dir ${QUORVA_SITE_DIR}/${name} DIRECTORY)
  add_custom_command(OUTPUT ${QUORVA_SITE_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${QUORVA_SITE_DIR}/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND site_files ${QUORVA_SITE_DIR}/${name})
endforeach()

# The service worker lists every file above and the game's with their
# SHA-256, and names its cache by them.
add_custom_command(OUTPUT ${QUORVA_SITE_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${QUORVA_SITE_DIR} -P ${QUORVA_WEB_DIR}/stamp.cmake
  DEPENDS ${site_files} ${QUORVA_WEB_DIR}/sw.js ${QUORVA_WEB_DIR}/stamp.cmake quorva_web_game
          ${QUORVA_SITE_DIR}/quorva.js
  VERBATIM)
add_custom_target(site ALL DEPENDS ${site_files} ${QUORVA_SITE_DIR}/sw.js quorva_web_game)
