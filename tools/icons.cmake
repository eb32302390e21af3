# mkicon draws the game's icon in every size the desktop asks for, a
# maskable one, a scalable one and the Windows program's ICO.
# `cmake --build <dir> --target icons` remakes the committed files in
# data/icons/.
quorva_executable(mkicon ${CMAKE_CURRENT_SOURCE_DIR}/mkicon.cpp)
target_link_libraries(mkicon PRIVATE PNG::PNG)

add_custom_target(icons
  COMMAND mkicon ${CMAKE_SOURCE_DIR}/data/icons
  COMMENT "Drawing the icons"
  VERBATIM)
