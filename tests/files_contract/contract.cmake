# The file tables' contract: its cases, held against the desktop tables by a
# GoogleTest program (test_files_contract) and, built for Windows or the
# browser, by the small runner quorva_files_check: under Wine
# (tests/windows/files.sh) and in a page of Chromium
# (tests/web/files.test.mjs, the page contract/index.html of the build).
if(NOT TARGET quorva_files_contract)
  quorva_library(quorva_files_contract STATIC ${CMAKE_CURRENT_LIST_DIR}/contract.cpp)
  target_link_libraries(quorva_files_contract PUBLIC quorva_platform_core)
endif()

if(EMSCRIPTEN AND NOT TARGET quorva_files_check)
  set(contract_dir ${CMAKE_BINARY_DIR}/contract)
  quorva_executable(quorva_files_check ${CMAKE_CURRENT_LIST_DIR}/run.cpp)
  target_link_libraries(quorva_files_check PRIVATE quorva_files_contract quorva_web)
  # No waits in the contract: nothing to suspend, so no ASYNCIFY. The page
  # gives the web table its one call into the page, the storage's keep.
  target_link_options(quorva_files_check PRIVATE
    -sENVIRONMENT=web -sFILESYSTEM=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  set_target_properties(quorva_files_check PROPERTIES
    SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${contract_dir})
  quorva_copy_files(contract_page ${contract_dir} ${CMAKE_CURRENT_LIST_DIR}/index.html)
  add_dependencies(quorva_files_check contract_page)
endif()
