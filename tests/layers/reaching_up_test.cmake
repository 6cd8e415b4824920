# Two layers, low and high (high builds on low). low.cpp includes high's header and high/ holds
# a source file no target lists: the check refuses both and names them. Mended, the same tree
# passes.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/low/low.h "#pragma once\n")
file(WRITE ${WORK}/low/low.cpp "#include \"low/low.h\"\n#include \"high/high.h\"\n")
file(WRITE ${WORK}/high/high.h "#pragma once\n#include \"low/low.h\"\n")
file(WRITE ${WORK}/high/high.cpp "#include \"high/high.h\"\n#include <vector>\n")
file(WRITE ${WORK}/high/stray.cpp "\n")

function(write_manifest high_files)
  file(WRITE ${WORK}/layers.cmake "
set(LAYER_ROOT \"${WORK}\")
set(LAYER_TARGETS \"low;high\")
set(LAYER_DIR_low \"${WORK}/low\")
set(LAYER_FILES_low \"${WORK}/low/low.h;${WORK}/low/low.cpp\")
set(LAYER_REACH_low \"\")
set(LAYER_DIR_high \"${WORK}/high\")
set(LAYER_FILES_high \"${high_files}\")
set(LAYER_REACH_high \"low\")
set(LAYER_LISTED_FOLDERS \"${WORK}/low;${WORK}/high\")
set(LAYER_UNCHECKED_FOLDERS \"\")
")
endfunction()

function(run_check)
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/layers.cmake -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result ${rc} PARENT_SCOPE)
  set(said "${out}${err}" PARENT_SCOPE)
endfunction()

write_manifest("${WORK}/high/high.h;${WORK}/high/high.cpp")
run_check()
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a lower layer that includes a higher one")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${said}")
foreach(expected "low/low.cpp (low) includes \"high/high.h\" of high, which low does not build on"
                 "high/stray.cpp is listed by no target")
  string(FIND "${said}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not say: ${expected}\nIt said: ${said}")
  endif()
endforeach()

file(WRITE ${WORK}/low/low.cpp "#include \"low/low.h\"\n")
write_manifest("${WORK}/high/high.h;${WORK}/high/high.cpp;${WORK}/high/stray.cpp")
run_check()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check refused a tree whose layers hold: ${said}")
endif()
