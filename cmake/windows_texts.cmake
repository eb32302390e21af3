# cmake -DOUT=DIR -DSOURCE=DIR -DMINGW_SRC=DIR -DFREETYPE_SOURCE=DIR -DINIH_SOURCE=DIR -P
# windows_texts.cmake: the zip's README.txt (how to play) and LICENSE.txt (the
# game's licence and the notices of every library built into quorva.exe,
# from their Debian source and binary packages), with Windows' line ends.
function(crlf text out)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${out} "${text}")
endfunction()

function(notice title path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "no notice ${path}")
  endif()
  file(READ ${path} body)
  string(LENGTH "${title}" width)
  string(REPEAT "=" ${width} rule)
  set(license "${license}\n\n${title}\n${rule}\n\n${body}" PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/docs/windows/README.txt readme)
crlf("${readme}" ${OUT}/README.txt)

file(READ ${SOURCE}/LICENSE license)
string(APPEND license "\n\nLibraries built into quorva.exe\n===============================\n")
file(STRINGS ${MINGW_SRC}/libsdl2/source.version sdl_version)
file(STRINGS ${MINGW_SRC}/libpng1.6/source.version png_version)
notice("SDL2 ${sdl_version} (window, sound, input)" ${MINGW_SRC}/libsdl2/source/LICENSE.txt)
notice("libpng ${png_version} (pictures)" ${MINGW_SRC}/libpng1.6/source/LICENSE)
notice("zlib (libz-mingw-w64)" /usr/share/doc/libz-mingw-w64-dev/copyright)
notice("FreeType (the font reader), under the FreeType License" ${FREETYPE_SOURCE}/docs/FTL.TXT)
notice("inih (the settings file's reader)" ${INIH_SOURCE}/LICENSE.txt)
notice("The mingw-w64 runtime" /usr/share/doc/mingw-w64-x86-64-dev/copyright)
notice("The GCC runtime libraries, under the GCC Runtime Library Exception"
       /usr/share/doc/gcc-mingw-w64-base/copyright)
crlf("${license}" ${OUT}/LICENSE.txt)
