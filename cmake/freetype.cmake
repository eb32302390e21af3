# FreeType for the font toolbox, as the target quorva_freetype.
#
# The ordinary build links the system's static archive. The sanitizer,
# fuzzing and browser builds compile it from Debian's source package of the
# installed version (scripts/freetype-source.sh), with the build's own
# flags, so the sanitizers and the fuzzers' coverage reach inside it. Only
# what the game's font file needs is built: the base layer and the Windows
# FNT driver, with no compression, no platform font containers, no
# environment settings.
#
# QUORVA_DEPS_DIR is where the source package is downloaded and unpacked; the
# builds of one checkout may share it.

set(QUORVA_DEPS_DIR "${CMAKE_BINARY_DIR}/deps" CACHE PATH
    "Where dependencies built from source are downloaded and unpacked")

# The font tools read the X11 fonts with every module of the system's
# library (PkgConfig::FREETYPE); in the browser there are no tools.
if(NOT EMSCRIPTEN AND (QUORVA_TOOLS OR NOT QUORVA_FREETYPE_FROM_SOURCE))
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()

# Otherwise the game takes the system's static archive: only the objects it
# asks for join the program (the base layer and the Windows FNT driver, which
# need nothing but the C library), where the shared library would map every
# module and the compression libraries besides.
if(NOT QUORVA_FREETYPE_FROM_SOURCE AND QUORVA_FREETYPE_SHARED)
  # The Debian package links the system's shared library, as Debian's games
  # do: a fixed FreeType reaches the game with the library's own update. The
  # game then starts the drivers the library starts.
  add_library(quorva_freetype INTERFACE)
  target_link_libraries(quorva_freetype INTERFACE PkgConfig::FREETYPE)
  target_compile_definitions(quorva_freetype INTERFACE QUORVA_FREETYPE_SHARED=1)
  return()
elseif(NOT QUORVA_FREETYPE_FROM_SOURCE)
  find_library(QUORVA_FREETYPE_ARCHIVE NAMES libfreetype.a HINTS ${FREETYPE_LIBRARY_DIRS} REQUIRED)
  add_library(quorva_freetype INTERFACE)
  target_include_directories(quorva_freetype SYSTEM INTERFACE ${FREETYPE_INCLUDE_DIRS})
  # What the archive's other modules need, for a program that starts them
  # all (the tests that read the font file with every driver); the game's
  # objects need none of it, and the linker leaves out a library not needed.
  list(REMOVE_ITEM FREETYPE_STATIC_LIBRARIES freetype)
  target_link_libraries(quorva_freetype INTERFACE ${QUORVA_FREETYPE_ARCHIVE} ${FREETYPE_STATIC_LIBRARIES})
  return()
endif()

# The source folder is taken on every configure; the script does nothing
# when the download of the same version is already there.
set(ft_dest "${QUORVA_DEPS_DIR}/freetype")
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/freetype-source.sh ${ft_dest}
  RESULT_VARIABLE ft_result
  OUTPUT_VARIABLE ft_output
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT ft_result EQUAL 0)
  message(FATAL_ERROR "FreeType's source package could not be had (see above); "
                      "this build compiles FreeType from it and cannot go on without it.")
endif()
string(REGEX REPLACE ".*\n" "" ft_source "${ft_output}")
if(NOT EXISTS ${ft_source}/src/winfonts/winfnt.c)
  message(FATAL_ERROR "No FreeType source at '${ft_source}'")
endif()

# Our configuration headers come before the source's own.
set(ft_config ${CMAKE_BINARY_DIR}/freetype-config)
file(WRITE ${ft_config}/freetype/config/ftmodule.h.new
  "/* The modules of the game's FreeType: the Windows FNT driver alone. */\n"
  "FT_USE_MODULE( FT_Driver_ClassRec, winfnt_driver_class )\n")
file(READ ${ft_source}/include/freetype/config/ftoption.h ft_options)
foreach(opt
    FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES FT_CONFIG_OPTION_SUBPIXEL_RENDERING
    FT_CONFIG_OPTION_USE_LZW FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_USE_BZIP2
    FT_CONFIG_OPTION_USE_PNG FT_CONFIG_OPTION_USE_HARFBUZZ FT_CONFIG_OPTION_USE_BROTLI
    FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
    FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK
    FT_CONFIG_OPTION_INCREMENTAL FT_CONFIG_OPTION_SVG)
  string(REGEX REPLACE "\n#define ${opt}[^\n]*" "\n/* ${opt} is off in this build */"
         ft_options "${ft_options}")
endforeach()
file(WRITE ${ft_config}/freetype/config/ftoption.h.new "${ft_options}")
foreach(h ftmodule.h ftoption.h)
  configure_file(${ft_config}/freetype/config/${h}.new ${ft_config}/freetype/config/${h}
                 COPYONLY)
endforeach()

add_library(quorva_freetype STATIC
  ${ft_source}/src/base/ftsystem.c
  ${ft_source}/src/base/ftinit.c
  ${ft_source}/src/base/ftdebug.c
  ${ft_source}/src/base/ftbase.c
  ${ft_source}/src/base/ftbitmap.c
  ${ft_source}/src/base/ftwinfnt.c
  ${ft_source}/src/winfonts/winfnt.c)
target_include_directories(quorva_freetype SYSTEM BEFORE PUBLIC ${ft_config} ${ft_source}/include)
target_compile_definitions(quorva_freetype PRIVATE FT2_BUILD_LIBRARY)
# The sanitizers and the fuzzers' coverage reach inside it.
target_link_libraries(quorva_freetype PRIVATE quorva_instrument)
# Not our code: its warnings are its own.
target_compile_options(quorva_freetype PRIVATE -w)
set_target_properties(quorva_freetype PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
