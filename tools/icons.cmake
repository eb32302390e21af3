# mkicon draws the game's icon in every size the desktop asks for, a
# maskable one, a scalable one and the Windows program's ICO, and the
# window's icon as a source.
# `cmake --build <dir> --target icons` remakes the committed files in
# data/icons/ and platform/sdl/window_icon.cpp.
quorva_executable(mkicon ${CMAKE_CURRENT_SOURCE_DIR}/mkicon.cpp)
target_link_libraries(mkicon PRIVATE PNG::PNG)

add_custom_target(icons
  COMMAND mkicon ${CMAKE_SOURCE_DIR}/data/icons
          --window-icon ${CMAKE_SOURCE_DIR}/platform/sdl/window_icon.cpp
  COMMENT "Drawing the icons"
  VERBATIM)
