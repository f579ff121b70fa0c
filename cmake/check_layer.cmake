cmake_minimum_required(VERSION 3.25)
# cmake -DLAYER=app -DDIR=<folder> -DALLOWED=a|b -DEXCEPTIONS=file.cpp:folder|... -DSTAMP=<file>
#   -P check_layer.cmake
# Fails when a file of the folder includes a folder of the project that it may not use: one
# below it, res/ where it reads resource ids, and the named exceptions. A quoted include that
# names no folder (a file beside it) is the folder's own.
string(REPLACE "|" ";" allowed "${LAYER}|${ALLOWED}")
string(REPLACE "|" ";" exceptions "${EXCEPTIONS}")
file(GLOB files ${DIR}/*.h ${DIR}/*.cpp)
set(faults 0)
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"/]*)/.*$" "\\1" folder "${line}")
    if(folder IN_LIST allowed OR "${name}:${folder}" IN_LIST exceptions)
      continue()
    endif()
    message(SEND_ERROR "${file}: ${LAYER}/ may not include ${folder}/: ${line}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers (see README, Layout)")
endif()
file(TOUCH ${STAMP})
