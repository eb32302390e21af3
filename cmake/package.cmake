# What CPack packs (`cpack` in the build folder, or the target `package`):
#
#   the Windows build   quorva-VERSION-windows-x86_64.zip: one folder of the
#                       stripped quorva.exe, the four data files, README.txt
#                       and LICENSE.txt, with Windows' line ends
#   the browser build   quorva-VERSION-web.tar.gz: one folder of the site
#                       (site/) and how to serve it (nginx.conf, HOSTING.txt)
#
# The same sources give the same bytes: every file and folder carries the time
# of the last commit (cmake/package_times.cmake, before packing), the archive
# lists its files sorted by name (one component, packed from its install
# manifest), and the gzip header carries no time of its own
# (cmake/package_seal.cmake, after packing). CPack writes the zip's times in
# the local time zone, so `make windows` runs it with TZ=UTC0.
if(WIN32)
  set(package_name quorva-${PROJECT_VERSION}-windows-x86_64)
  set(package_component zip)
  set(CPACK_GENERATOR ZIP)

  set(zip_dir ${CMAKE_BINARY_DIR}/zip)
  # The player needs no symbols. strip writes its own time into the header
  # unless SOURCE_DATE_EPOCH names one: none, as the linker left it.
  add_custom_command(OUTPUT ${zip_dir}/quorva.exe
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_dir}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_STRIP} -o ${zip_dir}/quorva.exe $<TARGET_FILE:quorva>
    DEPENDS quorva VERBATIM)
  # How to play, and the game's licence with the notice of every library
  # built into quorva.exe.
  # (the prefix may be a link into a versioned folder, so its parent is
  # taken by name)
  get_filename_component(mingw_deps ${QUORVA_MINGW_PREFIX} DIRECTORY)
  set(mingw_src ${mingw_deps}/src)
  set(texts_inputs ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/docs/windows/README.txt
                   ${CMAKE_CURRENT_LIST_DIR}/windows_texts.cmake)
  add_custom_command(OUTPUT ${zip_dir}/README.txt ${zip_dir}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -DOUT=${zip_dir} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DMINGW_SRC=${mingw_src} -DFREETYPE_SOURCE=${QUORVA_DEPS_DIR}/freetype/source
            -DINIH_SOURCE=${QUORVA_DEPS_DIR}/libinih/source
            -P ${CMAKE_CURRENT_LIST_DIR}/windows_texts.cmake
    DEPENDS ${texts_inputs} VERBATIM)
  add_custom_target(zip_files ALL
    DEPENDS ${zip_dir}/quorva.exe ${zip_dir}/README.txt ${zip_dir}/LICENSE.txt)

  install(FILES ${zip_dir}/quorva.exe ${QUORVA_DATA_FILES} ${zip_dir}/README.txt ${zip_dir}/LICENSE.txt
          DESTINATION ${package_name} COMPONENT zip EXCLUDE_FROM_ALL)
elseif(EMSCRIPTEN)
  set(package_name quorva-${PROJECT_VERSION}-web)
  set(package_component site)
  set(CPACK_GENERATOR TGZ)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/site/ DESTINATION ${package_name}/site COMPONENT site EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/platform/web/hosting/nginx.conf
                ${PROJECT_SOURCE_DIR}/platform/web/hosting/HOSTING.txt
          DESTINATION ${package_name} COMPONENT site EXCLUDE_FROM_ALL)
else()
  return()
endif()

set(CPACK_PACKAGE_NAME quorva)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorva developers")
set(CPACK_PACKAGE_FILE_NAME ${package_name})
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${package_component})
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_FILE_NAME ${package_name})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_QUORVA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_times.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_seal.cmake)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
