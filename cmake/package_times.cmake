# Run by CPack before it packs: every staged file and folder gets the time of
# the release, SOURCE_DATE_EPOCH when it is set, else the time of the last
# commit of the sources (2000-01-01 outside a git checkout).
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CPACK_QUORVA_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR epoch STREQUAL "")
    set(epoch 946684800)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is no number of seconds: ${epoch}")
endif()
execute_process(COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec touch -h -d @${epoch} {} +
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot set the times of the files in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
