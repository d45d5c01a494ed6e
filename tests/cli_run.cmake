# run(expect_ok ARGS...): runs nibora2-cli (the CLI variable) with ARGS; a run expected to
# succeed must exit 0, one expected to fail must exit non-zero with a message. Its standard
# output is left in `out`.
function(run expect_ok)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "nibora2-cli ${ARGN} failed (${rc}): ${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "nibora2-cli ${ARGN} should have failed")
  endif()
  if(NOT expect_ok AND err STREQUAL "")
    message(FATAL_ERROR "nibora2-cli ${ARGN} failed without a message")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
