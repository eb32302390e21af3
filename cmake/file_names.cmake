# quorva_read_file_names(HEADER FONT_VARIABLE PANELS_VARIABLE): the name of
# the font file that comes with the game and the names of its three panels,
# from present/file_names.h, where they are written once (the build, the page's
# script and the tests all take them from there). Read in the configuration
# and in scripts (cmake -P) alike.
function(quorva_read_file_names header font_variable panels_variable)
  file(READ ${header} names)
  string(REGEX MATCH "kFontFile = \"([^\"]+)\"" found "${names}")
  set(font ${CMAKE_MATCH_1})
  string(REGEX MATCH "kPanelFiles\\[3\\] = {([^}]*)}" found "${names}")
  string(REGEX MATCHALL "\"[^\"]+\"" panels "${CMAKE_MATCH_1}")
  string(REPLACE "\"" "" panels "${panels}")
  list(LENGTH panels count)
  if(NOT font OR NOT count EQUAL 3)
    message(FATAL_ERROR "no font file and three panels in ${header}")
  endif()
  set(${font_variable} ${font} PARENT_SCOPE)
  set(${panels_variable} ${panels} PARENT_SCOPE)
endfunction()
