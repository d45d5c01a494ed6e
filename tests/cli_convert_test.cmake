# Runs nibora2-cli as a user would: conversions between PNG and documents round-trip,
# info reports the document, and every error exits non-zero without leaving a file.
# cmake -DCLI=<nibora2-cli> -DSEED=<a PNG> -DLAYERED=<a document of 10 black layers>
#       -DWORK=<scratch folder> -P cli_convert_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/cli_run.cmake)

function(same a b)
  file(SHA256 ${a} ha)
  file(SHA256 ${b} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endfunction()

run(TRUE --help)
run(TRUE --version)
if(NOT out MATCHES "^nibora2-cli [0-9]")
  message(FATAL_ERROR "unexpected version text: ${out}")
endif()

# PNG -> document -> PNG -> document, and document -> document: identical documents.
run(TRUE convert ${SEED} ${WORK}/a.nbd)
run(TRUE convert ${WORK}/a.nbd ${WORK}/b.png --png-level 9)
run(TRUE convert ${WORK}/b.png ${WORK}/c.nbd)
run(TRUE convert ${WORK}/a.nbd ${WORK}/d.NBD)
same(${WORK}/a.nbd ${WORK}/c.nbd)
same(${WORK}/a.nbd ${WORK}/d.NBD)

# The picture formats: BMP round-trips exactly; a JPEG decodes with libjpeg-turbo's djpeg
# and ImageMagick close to the picture.
run(TRUE convert ${WORK}/a.nbd ${WORK}/p.bmp)
run(TRUE convert ${WORK}/p.bmp ${WORK}/p.png --png-level 9)
same(${WORK}/b.png ${WORK}/p.png)
run(TRUE convert ${WORK}/a.nbd ${WORK}/q.jpg --jpeg-quality 95)
run(TRUE convert ${WORK}/q.jpg ${WORK}/q.nbd)
find_program(DJPEG djpeg)
find_program(MAGICK_COMPARE compare)
if(DJPEG)
  execute_process(COMMAND ${DJPEG} -outfile ${WORK}/q.ppm ${WORK}/q.jpg RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "djpeg did not read the JPEG cleanly (${rc}): ${err}")
  endif()
endif()
if(MAGICK_COMPARE)
  execute_process(COMMAND ${MAGICK_COMPARE} -metric PSNR ${WORK}/b.png ${WORK}/q.jpg null:
                  ERROR_VARIABLE psnr)
  if(NOT psnr MATCHES "^[0-9.]+$" OR psnr LESS 30)
    message(FATAL_ERROR "ImageMagick finds the JPEG too far from the picture: ${psnr} dB")
  endif()
endif()
run(FALSE convert ${WORK}/a.nbd ${WORK}/e.png --jpeg-quality 0)

run(TRUE info ${WORK}/a.nbd --json)
if(NOT out MATCHES "\"width\":20,\"height\":15" OR NOT out MATCHES "\"tiles\":1")
  message(FATAL_ERROR "unexpected info: ${out}")
endif()
run(TRUE info ${WORK}/b.png)

# A document of 10 layers through PSD and through the sibling format and back: the
# layers (names, opacity, visibility, tiles, order) and the current layer are kept.
function(layers_of file var)
  run(TRUE info ${file} --json)
  string(REGEX REPLACE "^.*\"currentLayer\"" "" layers "${out}")
  set(${var} "${layers}" PARENT_SCOPE)
endfunction()
layers_of(${LAYERED} original)
foreach(ext psd cvd PSD)
  run(TRUE convert ${LAYERED} ${WORK}/ten.${ext})
  run(TRUE convert ${WORK}/ten.${ext} ${WORK}/ten_${ext}.nbd)
  layers_of(${WORK}/ten_${ext}.nbd back)
  if(NOT back STREQUAL original)
    message(FATAL_ERROR "the layers changed through .${ext}:\n${original}\n${back}")
  endif()
endforeach()
# The print files: one layer, the picture.
foreach(depth 1 8)
  run(TRUE convert ${LAYERED} ${WORK}/print${depth}.psd --merged ${depth})
  run(TRUE info ${WORK}/print${depth}.psd --json)
  if(NOT out MATCHES "\"width\":150,\"height\":100" OR NOT out MATCHES "\"name\":\"Layer0\"")
    message(FATAL_ERROR "unexpected merged PSD: ${out}")
  endif()
endforeach()
run(FALSE convert ${LAYERED} ${WORK}/e.psd --merged 4)
run(FALSE convert ${LAYERED} ${WORK}/e.nbd --merged 8)

# Errors: a missing input, an extension without a writer, a bad level, a damaged file.
run(FALSE convert ${WORK}/missing.png ${WORK}/e.nbd)
run(FALSE convert ${WORK}/a.nbd ${WORK}/e.jpeg)
run(FALSE convert ${WORK}/a.nbd ${WORK}/e.png --png-level 12)
file(WRITE ${WORK}/bad.nbd "NBRWDAT")
run(FALSE info ${WORK}/bad.nbd)
run(FALSE bogus)
foreach(f e.nbd e.jpeg e.png e.psd)
  if(EXISTS ${WORK}/${f})
    message(FATAL_ERROR "a failed conversion left ${f}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
