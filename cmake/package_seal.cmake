# Run by CPack after it packs: a gzip header's time is set to none (zero, as
# gzip -n writes it), so the tarball depends on its files alone. The header
# carries no checksum of its own (no FHCRC flag is written), so the four
# bytes of the time are all that change.
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.tar\\.gz$")
    file(READ ${package} head LIMIT 4 HEX)
    if(NOT head STREQUAL "1f8b0800")
      message(FATAL_ERROR "${package}: not a gzip file with a plain header (${head})")
    endif()
    execute_process(COMMAND dd if=/dev/zero of=${package} bs=1 seek=4 count=4 conv=notrunc status=none
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot clear the time in the header of ${package}")
    endif()
  endif()
endforeach()
