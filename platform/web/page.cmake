# cmake -DSOURCE=page.js -DSAVES=saves.js -DWORDS=words.js -DOUT=FILE -DNAMES=file_names.h -DEVENTS=events.h -P page.cmake:
# writes the page's script from its template with the names of the data files
# and the numbers of the input events taken from the C++ headers that the
# game and the web backend read, so that both sides say them once, and the
# code of the kept files (saves.js) and of the table in words (words.js)
# written in; the lines that are only a
# comment are left out of what the page downloads.
cmake_minimum_required(VERSION 3.23)  # the @...@ marks below taken as they are
foreach(v SOURCE SAVES WORDS OUT NAMES EVENTS)
  if(NOT ${v})
    message(FATAL_ERROR "usage: cmake -DSOURCE=page.js -DSAVES=saves.js -DWORDS=words.js -DOUT=FILE -DNAMES=file_names.h -DEVENTS=events.h -P page.cmake")
  endif()
endforeach()

# The data files the page fetches: the font file, then the panels; the
# jackpot file it keeps.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/file_names.cmake)
quorva_read_file_names(${NAMES} font panels)
list(JOIN panels "\", \"" panels)
set(data "[\"${font}\", \"${panels}\"]")
file(READ ${NAMES} names)
string(REGEX MATCH "kJackpotFile = \"([^\"]+)\"" found "${names}")
set(jackpot ${CMAKE_MATCH_1})
if(NOT jackpot)
  message(FATAL_ERROR "page.cmake: no jackpot file in ${NAMES}")
endif()

# The input events: EV_KEY = 1, EV_MOVE = 2, ...
file(STRINGS ${EVENTS} lines REGEX "^ *k[A-Za-z]+ = [0-9]+,")
set(events "")
foreach(line ${lines})
  string(REGEX MATCH "k([A-Za-z]+) = ([0-9]+)" found "${line}")
  string(TOUPPER ${CMAKE_MATCH_1} name)
  list(APPEND events "EV_${name} = ${CMAKE_MATCH_2}")
endforeach()
if(NOT events)
  message(FATAL_ERROR "page.cmake: no events in ${EVENTS}")
endif()
list(JOIN events ", " events)

file(READ ${SOURCE} page)
foreach(mark DATA_FILES JACKPOT_FILE EVENTS SAVES WORDS)
  if(NOT page MATCHES "@${mark}@")
    message(FATAL_ERROR "page.cmake: no @${mark}@ in ${SOURCE}")
  endif()
endforeach()
string(REPLACE "@DATA_FILES@" "${data}" page "${page}")
string(REPLACE "@JACKPOT_FILE@" "${jackpot}" page "${page}")
string(REPLACE "@EVENTS@" "${events}" page "${page}")
file(READ ${SAVES} saves)
string(REPLACE "@SAVES@" "${saves}" page "${page}")
file(READ ${WORDS} words)
string(REPLACE "@WORDS@" "${words}" page "${page}")
string(REGEX REPLACE "\n[ ]*//[^\n]*" "" page "${page}")
file(WRITE ${OUT}.new "${page}")
file(RENAME ${OUT}.new ${OUT})
