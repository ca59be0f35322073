# Run as a build step (cmake -P): lists the front end's build output in a
# resource file and compiles it with rcc, every file compressed. Does nothing
# when neither the list of files nor any of them changed, so an unchanged
# dist/ costs no rebuild. Without dist/index.html the build stops: a program
# embedding no page would open an empty window.
#   -DDIST_DIR= -DOUT_DIR= -DRCC=
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS "${DIST_DIR}/index.html")
  message(FATAL_ERROR
    "nurvela: ${DIST_DIR}/index.html is missing, so there is no page to embed.\n"
    "Build the front end first (npm ci && npm run build), then build the host again.")
endif()
set(qrc "${OUT_DIR}/dist.qrc")
set(cpp "${OUT_DIR}/qrc_dist.cpp")
set(stamp_file "${OUT_DIR}/dist.stamp")

set(files "")
if(IS_DIRECTORY "${DIST_DIR}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DIST_DIR}" "${DIST_DIR}/*")
  list(SORT files)
endif()

set(stamp "")
set(entries "")
foreach(f IN LISTS files)
  file(TIMESTAMP "${DIST_DIR}/${f}" t "%s" UTC)
  file(SIZE "${DIST_DIR}/${f}" sz)
  string(APPEND stamp "${f}|${t}|${sz}\n")
  string(APPEND entries "    <file alias=\"${f}\">${DIST_DIR}/${f}</file>\n")
endforeach()

set(old "")
if(EXISTS "${stamp_file}")
  file(READ "${stamp_file}" old)
endif()
if(old STREQUAL stamp AND EXISTS "${cpp}")
  return()
endif()

file(WRITE "${qrc}" "<!DOCTYPE RCC><RCC version=\"1.0\">\n  <qresource prefix=\"/dist\">\n${entries}  </qresource>\n</RCC>\n")
execute_process(
  COMMAND "${RCC}" --name dist --threshold 0 --compress 9 --output "${cpp}.tmp" "${qrc}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "rcc failed on ${qrc}")
endif()
file(RENAME "${cpp}.tmp" "${cpp}")
file(WRITE "${stamp_file}" "${stamp}")
