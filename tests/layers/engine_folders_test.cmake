# The engine's folders inside one target: format/ builds on util/, not on read/. A file of
# format/ that includes one of read/ is refused, naming both folders; one that includes util/
# passes, and so does the same tree once the include is gone.
file(REMOVE_RECURSE ${WORK})
set(src ${WORK}/jet/src)
file(WRITE ${src}/util/coding.h "#pragma once\n")
file(WRITE ${src}/read/pager.h "#pragma once\n#include \"util/coding.h\"\n")
file(WRITE ${src}/format/page.cpp "#include \"util/coding.h\"\n#include \"read/pager.h\"\n")

function(run_check)
  file(WRITE ${WORK}/layers.cmake "
set(LAYER_ROOT \"${WORK}\")
set(LAYER_TARGETS \"jet\")
set(LAYER_DIR_jet \"${WORK}/jet\")
set(LAYER_FILES_jet \"${src}/util/coding.h;${src}/read/pager.h;${src}/format/page.cpp\")
set(LAYER_ENGINE_SRC \"${src}\")
set(LAYER_ENGINE_FOLDERS \"util;format;read\")
set(LAYER_ENGINE_BELOW_util \"\")
set(LAYER_ENGINE_BELOW_format \"util\")
set(LAYER_ENGINE_BELOW_read \"format;util\")
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/layers.cmake -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  set(result ${rc} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()

run_check()
set(expected "jet/src/format/page.cpp includes \"read/pager.h\": the engine's format/ does not build on read/")
string(FIND "${said}" "${expected}" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the check did not say: ${expected}\nIt said: ${said}")
endif()
string(FIND "${said}" "coding.h" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check refused an include of a folder below: ${said}")
endif()

file(WRITE ${src}/format/page.cpp "#include \"util/coding.h\"\n")
run_check()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check refused folders that build only on what they may: ${said}")
endif()
