# cmake -DIN=FILE -DOUT=SOURCE -DNAME=SYMBOL -DHEADER=INCLUDE -DNAMESPACE=NS [-DICON_SIZE=N] -P embed.cmake
# writes SOURCE, a C++ source holding FILE's bytes as
#   const unsigned char SYMBOL[] and const std::size_t SYMBOLSize,
# declared in INCLUDE, in the namespace NS. The same file makes the same
# source on every run.
foreach(v IN ITEMS IN OUT NAME HEADER NAMESPACE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "embed.cmake: -D${v}= is missing")
  endif()
endforeach()
# With -DICON_SIZE=N, FILE is an ICO file and only its image N pixels wide
# is taken: the bitmap (its header, its pixels and its mask) that the
# directory at the file's start names.
if(DEFINED ICON_SIZE)
  # The little-endian number of n bytes at byte `at` of the hex digits.
  function(little out digits at n)
    set(v "")
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      math(EXPR pos "(${at} + ${i}) * 2")
      string(SUBSTRING "${digits}" ${pos} 2 byte)
      set(v "${byte}${v}")
    endforeach()
    math(EXPR v "0x${v}")
    set(${out} ${v} PARENT_SCOPE)
  endfunction()
  file(READ "${IN}" head LIMIT 6 HEX)
  little(count "${head}" 4 2)
  math(EXPR dir_bytes "6 + 16 * ${count}")
  file(READ "${IN}" dir LIMIT ${dir_bytes} HEX)
  set(found OFF)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    math(EXPR at "6 + 16 * ${i}")
    little(width "${dir}" ${at} 1)
    if(width EQUAL ICON_SIZE)
      math(EXPR at_size "${at} + 8")
      math(EXPR at_offset "${at} + 12")
      little(entry_size "${dir}" ${at_size} 4)
      little(entry_offset "${dir}" ${at_offset} 4)
      file(READ "${IN}" hex OFFSET ${entry_offset} LIMIT ${entry_size} HEX)
      set(found ON)
      break()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "embed.cmake: ${IN} has no image ${ICON_SIZE} pixels wide")
  endif()
else()
  file(READ "${IN}" hex HEX)
endif()
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n   " bytes "${bytes}")
get_filename_component(from "${IN}" NAME)
if(DEFINED ICON_SIZE)
  set(from "the ${ICON_SIZE}-pixel image of ${from}")
endif()
file(WRITE "${OUT}"
  "// ${from}, byte for byte, made from it by the build.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "const unsigned char ${NAME}[${size}] = {\n   ${bytes}\n};\n"
  "const std::size_t ${NAME}Size = ${size};\n\n"
  "}  // namespace ${NAMESPACE}\n")
