# Run by CPack after it packs, so that a package depends on its files alone:
#
# - a gzip header's time is set to none (zero, as gzip -n writes it); the
#   header carries no checksum of its own (no FHCRC flag is written), so the
#   four bytes of the time are all that change;
# - in a zip, every entry's times (the "UT" field, in its local header and in
#   the central directory) are all its modification time, which the files
#   were given before packing: the access and change times that CPack reads
#   from the disk are those of the packing itself; and the owner (the "ux"
#   field) is 0, as it is for a build by root. No checksum covers these
#   fields.

# number(FILE OFFSET SIZE OUT): the little-endian number of SIZE bytes.
function(number file offset size out)
  file(READ ${file} hex OFFSET ${offset} LIMIT ${size} HEX)
  set(be "")
  foreach(i RANGE 0 ${size})
    if(i LESS size)
      math(EXPR at "${i} * 2")
      string(SUBSTRING ${hex} ${at} 2 byte)
      string(PREPEND be ${byte})
    endif()
  endforeach()
  math(EXPR value "0x${be}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# put(FILE OFFSET HEX): writes the bytes HEX at OFFSET.
function(put file offset hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped ${hex})
  execute_process(COMMAND printf ${escaped}
                  COMMAND dd of=${file} bs=1 seek=${offset} conv=notrunc status=none
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot write ${file} at ${offset}")
  endif()
endfunction()

# seal_fields(FILE OFFSET LENGTH): the UT and ux fields of one extra block.
function(seal_fields file offset length)
  math(EXPR end "${offset} + ${length}")
  set(at ${offset})
  while(at LESS end)
    number(${file} ${at} 2 id)
    math(EXPR size_at "${at} + 2")
    number(${file} ${size_at} 2 size)
    math(EXPR data "${at} + 4")
    if(id EQUAL 21589 AND size EQUAL 13)  # "UT": flags, then three times
      math(EXPR mtime_at "${data} + 1")
      math(EXPR others_at "${data} + 5")
      file(READ ${file} mtime OFFSET ${mtime_at} LIMIT 4 HEX)
      put(${file} ${others_at} "${mtime}${mtime}")
    elseif(id EQUAL 30837 AND size EQUAL 11)  # "ux": version, uid, gid of 4 bytes
      math(EXPR uid_at "${data} + 2")
      math(EXPR gid_at "${data} + 7")
      put(${file} ${uid_at} 00000000)
      put(${file} ${gid_at} 00000000)
    endif()
    math(EXPR at "${data} + ${size}")
  endwhile()
endfunction()

# expect(FILE AT SIGNATURE): the four bytes at AT are SIGNATURE (in hex).
function(expect file at signature)
  file(READ ${file} found OFFSET ${at} LIMIT 4 HEX)
  if(NOT found STREQUAL signature)
    message(FATAL_ERROR "${file}: no zip record ${signature} at ${at}")
  endif()
endfunction()

# seal_header(FILE AT SIGNATURE NAME_AT FIXED OUT): the header of SIGNATURE
# at AT, whose name's and extra block's lengths are at NAME_AT and after,
# and whose name follows its FIXED bytes: its extra block sealed; OUT is the
# offset of what follows its extra block.
function(seal_header file at signature name_at fixed out)
  expect(${file} ${at} ${signature})
  math(EXPR length_at "${at} + ${name_at}")
  number(${file} ${length_at} 2 name)
  math(EXPR length_at "${length_at} + 2")
  number(${file} ${length_at} 2 extra)
  math(EXPR extra_at "${at} + ${fixed} + ${name}")
  seal_fields(${file} ${extra_at} ${extra})
  math(EXPR after "${extra_at} + ${extra}")
  set(${out} ${after} PARENT_SCOPE)
endfunction()

function(seal_zip file)
  file(SIZE ${file} length)
  math(EXPR eocd "${length} - 22")  # the end of the central directory: CPack writes no comment
  expect(${file} ${eocd} 504b0506)
  math(EXPR at "${eocd} + 10")
  number(${file} ${at} 2 count)
  math(EXPR at "${eocd} + 16")
  number(${file} ${at} 4 entry)
  foreach(i RANGE 1 ${count})
    # The entry in the central directory, then its local header.
    math(EXPR at "${entry} + 32")
    number(${file} ${at} 2 comment)
    math(EXPR at "${entry} + 42")
    number(${file} ${at} 4 local)
    seal_header(${file} ${entry} 504b0102 28 46 after)
    seal_header(${file} ${local} 504b0304 26 30 ignored)
    math(EXPR entry "${after} + ${comment}")
  endforeach()
endfunction()

foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.tar\\.gz$")
    file(READ ${package} head LIMIT 4 HEX)
    if(NOT head STREQUAL "1f8b0800")
      message(FATAL_ERROR "${package}: not a gzip file with a plain header (${head})")
    endif()
    put(${package} 4 00000000)
  elseif(package MATCHES "\\.zip$")
    seal_zip(${package})
  endif()
endforeach()
