# cmake -DSITE=DIR -DGZIP=gzip -DBROTLI=brotli -P compress.cmake: beside every
# file of the site that is not compressed already (the PNG icons are), its
# gzip copy NAME.gz and its brotli copy NAME.br, at the strongest settings,
# for a server to send as they are (scripts/serve.sh, hosting/nginx.conf).
# The copies carry no name or time of their own, so the same site gives the
# same copies.
if(NOT SITE OR NOT GZIP OR NOT BROTLI)
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DGZIP=gzip -DBROTLI=brotli -P compress.cmake")
endif()
file(GLOB_RECURSE files RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
foreach(f ${files})
  if(f MATCHES "\\.(gz|br|png)$")
    continue()
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -c ${SITE}/${f} OUTPUT_FILE ${SITE}/${f}.gz RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${f} failed")
  endif()
  execute_process(COMMAND ${BROTLI} -q 11 -c ${SITE}/${f} OUTPUT_FILE ${SITE}/${f}.br RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli ${f} failed")
  endif()
endforeach()
