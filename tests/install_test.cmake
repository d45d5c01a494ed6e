# Installs the build into a scratch prefix as a package would and checks what the desktop
# reads: the desktop entry and AppStream metadata validate, the MIME database built from
# our package maps a document (by name and by its magic) to our type, the thumbnailer
# entry runs the installed command-line tool, and the data files sit where the programs
# look for them.
# cmake -DBUILD=<build dir> -DWORK=<scratch folder> -P install_test.cmake (ImageMagick makes the picture)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
set(share ${prefix}/share)
foreach(f bin/nibora2 bin/nibora2-cli share/nibora2/lang_en.txt share/nibora2/help.html
          share/icons/hicolor/scalable/apps/nibora2.svg share/icons/hicolor/48x48/apps/nibora2.png
          share/thumbnailers/nibora2.thumbnailer)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "${f} was not installed")
  endif()
endforeach()

run(desktop-file-validate ${share}/applications/org.nibora2.Nibora2.desktop)
if(NOT out STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
run(appstreamcli validate --no-net ${share}/metainfo/org.nibora2.Nibora2.metainfo.xml)

# The MIME database of the prefix alone.
run(update-mime-database ${share}/mime)
file(READ ${share}/mime/globs2 globs)
if(NOT globs MATCHES "application/x-nibora2-document:\\*\\.nbd")
  message(FATAL_ERROR "globs2 does not map *.nbd:\n${globs}")
endif()
file(READ ${share}/mime/magic magic HEX)
string(HEX "NBRWDAT" magic_hex)
if(NOT magic MATCHES "${magic_hex}")
  message(FATAL_ERROR "the MIME magic lacks the document magic")
endif()

# A document made by the installed tool, thumbnailed as the thumbnailer entry says.
set(cli ${prefix}/bin/nibora2-cli)
run(convert -size 400x300 xc:white -fill black -draw "circle 200,150 200,60" -depth 8 PNG24:${WORK}/sample.png)
run(${cli} convert ${WORK}/sample.png ${WORK}/sample.nbd)
file(STRINGS ${share}/thumbnailers/nibora2.thumbnailer exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=" "" exec "${exec}")
string(REPLACE "%i" "${WORK}/sample.nbd" exec "${exec}")
string(REPLACE "%o" "${WORK}/thumb.png" exec "${exec}")
string(REPLACE "%s" "128" exec "${exec}")
separate_arguments(exec)
list(POP_FRONT exec program)
run(${prefix}/bin/${program} ${exec})
file(READ ${WORK}/thumb.png head LIMIT 24 HEX)
if(NOT head MATCHES "^89504e470d0a1a0a0000000d49484452")
  message(FATAL_ERROR "the thumbnail is not a PNG")
endif()
# Width and height of the IHDR: 400 x 300 reduced to 128 on its longer side.
string(SUBSTRING "${head}" 32 8 w)
string(SUBSTRING "${head}" 40 8 h)
math(EXPR w "0x${w}")
math(EXPR h "0x${h}")
if(NOT w EQUAL 128 OR NOT h EQUAL 96)
  message(FATAL_ERROR "thumbnail is ${w} x ${h}, not 128 x 96")
endif()

# What a file manager sees: GLib's lookup in the prefix's database, by name and by content.
find_program(GIO gio)
if(GIO)
  file(COPY_FILE ${WORK}/sample.nbd ${WORK}/sample-without-extension)
  foreach(f sample.nbd sample-without-extension)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${share} XDG_DATA_DIRS=${share}
                            ${GIO} info -a standard::content-type ${WORK}/${f}
                    OUTPUT_VARIABLE type RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT type MATCHES "application/x-nibora2-document")
      message(FATAL_ERROR "gio sees ${f} as: ${type}")
    endif()
  endforeach()
endif()
