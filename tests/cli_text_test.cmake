# nibora2-cli text: a horizontal and a vertical Japanese text drawn into a document without
# a display change the picture (and differently), a document keeps the text, and bad
# arguments exit non-zero with a message.
# cmake -DCLI=<nibora2-cli> -DLAYERED=<a document> -DWORK=<scratch folder> -P cli_text_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expect_ok)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "nibora2-cli ${ARGN} failed (${rc}): ${err}")
  elseif(NOT expect_ok AND (rc EQUAL 0 OR err STREQUAL ""))
    message(FATAL_ERROR "nibora2-cli ${ARGN} should have failed with a message")
  endif()
endfunction()

function(differ a b)
  file(SHA256 ${a} ha)
  file(SHA256 ${b} hb)
  if(ha STREQUAL hb)
    message(FATAL_ERROR "${a} and ${b} should differ")
  endif()
endfunction()

set(lines "「待って！\nあと12分で\nゴールだよー」")
run(TRUE resize ${LAYERED} ${WORK}/page.nbd --size 300x200)
run(TRUE convert ${WORK}/page.nbd ${WORK}/plain.png)
run(TRUE text ${WORK}/page.nbd ${WORK}/across.png 10 10 "${lines}" --size 20 --antialias)
run(TRUE text ${WORK}/page.nbd ${WORK}/down.png 200 10 "${lines}" --size 20 --vertical --across)
differ(${WORK}/plain.png ${WORK}/across.png)
differ(${WORK}/across.png ${WORK}/down.png)
run(TRUE text ${WORK}/page.nbd ${WORK}/kept.nbd 200 10 "${lines}" --size 20 --vertical --across)
run(TRUE convert ${WORK}/kept.nbd ${WORK}/kept.png)
file(SHA256 ${WORK}/down.png hd)
file(SHA256 ${WORK}/kept.png hk)
if(NOT hd STREQUAL hk)
  message(FATAL_ERROR "the saved document does not show the text it was given")
endif()
# Text far off the canvas draws nothing and still succeeds.
run(TRUE text ${WORK}/page.nbd ${WORK}/outside.png -5000 -5000 "${lines}" --size 1000)

run(FALSE text ${WORK}/page.nbd ${WORK}/x.png 1 2 "a" --size 0)
run(FALSE text ${WORK}/page.nbd ${WORK}/x.png 1 2 "a" --shadow)
run(FALSE text ${WORK}/page.nbd ${WORK}/x.png 1 "a")
run(FALSE text ${WORK}/missing.nbd ${WORK}/x.png 1 2 "a")
run(FALSE text ${WORK}/page.nbd ${WORK}/x.txt 1 2 "a")
