# cmake -DSITE=DIR -P stamp.cmake: writes DIR/sw.js from the template beside
# this script, with every other file of the site (icons/ included; not the
# compressed copies that a server sends in their place) and its
# SHA-256, and the build's name: the first 16 hex digits of the SHA-256 of
# that list. The same files give the same sw.js.
if(NOT SITE)
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -P stamp.cmake")
endif()
file(GLOB_RECURSE files RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(FILTER files EXCLUDE REGEX "\\.(gz|br)$")
list(SORT files)
set(list "")
set(lines "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} sum)
  string(APPEND list "${f} ${sum}\n")
  list(APPEND lines "  [\"${f}\", \"${sum}\"]")
endforeach()
string(SHA256 build "${list}")
string(SUBSTRING ${build} 0 16 build)
list(JOIN lines ",\n" body)
file(READ ${CMAKE_CURRENT_LIST_DIR}/sw.js template)
string(REPLACE "@BUILD@" "${build}" template "${template}")
string(REPLACE "@FILES@" "[\n${body},\n]" template "${template}")
file(WRITE ${SITE}/sw.js.new "${template}")
file(RENAME ${SITE}/sw.js.new ${SITE}/sw.js)
