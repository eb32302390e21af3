# cmake -DIN=FILE -DOUT=SOURCE -DNAME=SYMBOL -DHEADER=INCLUDE -DNAMESPACE=NS -P embed.cmake
# writes SOURCE, a C++ source holding FILE's bytes as
#   const unsigned char SYMBOL[] and const std::size_t SYMBOLSize,
# declared in INCLUDE, in the namespace NS. The same file makes the same
# source on every run.
foreach(v IN ITEMS IN OUT NAME HEADER NAMESPACE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "embed.cmake: -D${v}= is missing")
  endif()
endforeach()
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n   " bytes "${bytes}")
get_filename_component(from "${IN}" NAME)
file(WRITE "${OUT}"
  "// ${from}, byte for byte, made from it by the build.\n"
  "#include \"${HEADER}\"\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "const unsigned char ${NAME}[${size}] = {\n   ${bytes}\n};\n"
  "const std::size_t ${NAME}Size = ${size};\n\n"
  "}  // namespace ${NAMESPACE}\n")
