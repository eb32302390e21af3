# cmake -DWASM_OPT=wasm-opt -DWASM=GAME.wasm -DLIST=never-waits.json
#       "-DFROM=PATTERN;..." -P never_waits_check.cmake
# fails when a pattern of the list names a function of GAME.wasm (the game
# linked with its functions' names) from which direct calls reach one of
# the functions FROM names, where the game calls the backend where it may
# wait. A function left out of ASYNCIFY that is on the stack at a wait (a
# report waiting for its key among them) traps the page there. Patterns are
# ASYNCIFY's: a * is any text.
cmake_minimum_required(VERSION 3.20)
foreach(v IN ITEMS WASM_OPT WASM LIST FROM)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "never_waits_check.cmake: -D${v}= is missing")
  endif()
endforeach()

# A pattern as a regular expression matching a whole name.
function(pattern_regex pattern out)
  string(REGEX REPLACE "([][.+?^$(){}|\\\\])" "\\\\\\1" regex "${pattern}")
  string(REPLACE "*" ".*" regex "${regex}")
  set(${out} "^${regex}$" PARENT_SCOPE)
endfunction()

# The direct calls, as the graph wasm-opt prints: "caller" -> "callee".
execute_process(COMMAND ${WASM_OPT} ${WASM} --print-call-graph -o /dev/null
  OUTPUT_VARIABLE graph RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WASM_OPT} cannot read ${WASM}")
endif()
# The names' escapes: \28 is "(" and so on.
foreach(pair "28;(" "29;)" "20; " "2c;," "5b;[" "5d;]" "2a;*" "26;&" "27;'" "7e;~" "3d;=" "3a;:")
  list(GET pair 0 code)
  list(GET pair 1 char)
  string(REPLACE "\\${code}" "${char}" graph "${graph}")
endforeach()
string(REGEX MATCHALL "\"[^\"\n]*\" -> \"[^\"\n]*\"" edges "${graph}")
set(names "")
foreach(edge IN LISTS edges)
  string(REGEX REPLACE "^\"(.*)\" -> \"(.*)\"$" "\\1" caller "${edge}")
  string(REGEX REPLACE "^\"(.*)\" -> \"(.*)\"$" "\\2" callee "${edge}")
  string(MD5 key "${callee}")
  list(APPEND callers_${key} "${caller}")
  list(APPEND names "${caller}" "${callee}")
endforeach()
list(REMOVE_DUPLICATES names)

# Every function from which a wait can be reached: those FROM names and,
# again and again, their callers.
set(waits "")
foreach(pattern IN LISTS FROM)
  pattern_regex("${pattern}" regex)
  set(matched FALSE)
  foreach(name IN LISTS names)
    if(name MATCHES "${regex}")
      list(APPEND waits "${name}")
      set(matched TRUE)
    endif()
  endforeach()
  if(NOT matched)
    message(FATAL_ERROR "no function of ${WASM} is ${pattern}: where the game waits has moved")
  endif()
endforeach()
set(todo ${waits})
while(todo)
  list(POP_FRONT todo name)
  string(MD5 key "${name}")
  foreach(caller IN LISTS callers_${key})
    if(NOT caller IN_LIST waits)
      list(APPEND waits "${caller}")
      list(APPEND todo "${caller}")
    endif()
  endforeach()
endwhile()

file(READ "${LIST}" json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(found "")
foreach(i RANGE ${last})
  string(JSON pattern GET "${json}" ${i})
  pattern_regex("${pattern}" regex)
  foreach(name IN LISTS waits)
    if(name MATCHES "${regex}")
      string(APPEND found "\n  \"${pattern}\": ${name}")
    endif()
  endforeach()
endforeach()
list(LENGTH waits reach)
if(found)
  message(FATAL_ERROR "never-waits.json names functions from which a wait can be reached:${found}")
endif()
message(STATUS "${count} patterns, none naming one of the ${reach} functions from which a wait can be reached")
