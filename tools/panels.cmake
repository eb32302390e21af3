# mkpanels draws the resting table with the game's own drawing code and cuts
# it into the three panel files. `cmake --build <dir> --target panels`
# remakes the committed data/tern.scr, data/ternone.scr and data/terntwo.scr
# from data/quorva.fon, and writes the whole picture to panels.png in the
# build folder.
quorva_executable(mkpanels ${CMAKE_CURRENT_SOURCE_DIR}/mkpanels.cpp)
target_link_libraries(mkpanels PRIVATE quorva_game quorva_headless quorva_png)

add_custom_target(panels
  COMMAND mkpanels --png ${CMAKE_BINARY_DIR}/panels.png ${CMAKE_SOURCE_DIR}/data ${CMAKE_SOURCE_DIR}/data
  COMMENT "Drawing the panel images"
  VERBATIM)
