# Renders an animation headless: the animated GIF through convert (read back by
# ImageMagick's identify when it is installed) and numbered frames through export-frames,
# and bad options fail with a message and leave no file.
# cmake -DCLI=<nibora2-cli> -DDOC=<anim6.nbd> -DWORK=<scratch folder> -P cli_anim_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/cli_run.cmake)

find_program(IDENTIFY identify)
function(identify path format expect)
  if(NOT IDENTIFY)
    return()
  endif()
  execute_process(COMMAND ${IDENTIFY} -format "${format}" ${path} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${expect}")
    message(FATAL_ERROR "identify ${format} ${path}: '${out}', expected '${expect}'")
  endif()
endfunction()

# Six frames (the third stays three ticks) over a common layer; one frame has a sub layer.
run(TRUE convert ${DOC} ${WORK}/a.gif --fps 10 --colours 2)
identify(${WORK}/a.gif "%T " "10 10 30 10 10 10")
identify(${WORK}/a.gif "%wx%h " "120x80 120x80 120x80 120x80 120x80 120x80")
run(TRUE convert ${DOC} ${WORK}/b.GIF --fps 30 --size 60x40)
identify(${WORK}/b.GIF "%T %wx%h " "3 60x40 3 60x40 10 60x40 3 60x40 3 60x40 3 60x40")

file(MAKE_DIRECTORY ${WORK}/frames ${WORK}/bmp)
run(TRUE export-frames ${DOC} ${WORK}/frames)
file(GLOB frames RELATIVE ${WORK}/frames ${WORK}/frames/*)
list(SORT frames)
if(NOT frames STREQUAL "anim6_0001.png;anim6_0002.png;anim6_0003.png;anim6_0004.png;anim6_0005.png;anim6_0006.png")
  message(FATAL_ERROR "unexpected frame files: ${frames}")
endif()
run(TRUE export-frames ${DOC} ${WORK}/bmp --bmp)
file(GLOB bmps ${WORK}/bmp/anim6_*.bmp)
list(LENGTH bmps n)
if(NOT n EQUAL 6)
  message(FATAL_ERROR "expected 6 BMP frames, got ${n}")
endif()
run(TRUE export-frames ${DOC} ${WORK}/frames --layers --prefix layer)
file(GLOB layers ${WORK}/frames/layer*.png)
list(LENGTH layers n)
if(NOT n EQUAL 8)
  message(FATAL_ERROR "expected 8 layer files, got ${n}")
endif()

# Bad options: an output size of 0 or beyond the canvas, a rate or colour count out of
# range, a folder that does not exist.
run(FALSE convert ${DOC} ${WORK}/e1.gif --size 0x40)
run(FALSE convert ${DOC} ${WORK}/e2.gif --size 121x80)
run(FALSE convert ${DOC} ${WORK}/e3.gif --fps 31)
run(FALSE convert ${DOC} ${WORK}/e4.gif --colours 3)
run(FALSE convert ${DOC} ${WORK}/missing/e5.gif)
run(FALSE export-frames ${DOC} ${WORK}/missing)
foreach(f e1.gif e2.gif e3.gif e4.gif missing)
  if(EXISTS ${WORK}/${f})
    message(FATAL_ERROR "a failed command left ${f}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
