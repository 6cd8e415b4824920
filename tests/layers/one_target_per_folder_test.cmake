# A folder that defines two targets (a library and its program) is refused, naming both; a
# folder left out on purpose (LAYER_SHARED_FOLDERS) may; with the program in a folder of its own
# the tree passes.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/lib/lib.h "#pragma once\n")
file(WRITE ${WORK}/lib/main.cpp "#include \"lib/lib.h\"\n")
file(WRITE ${WORK}/engine/engine.h "#pragma once\n")

# `program_dir`: where the program is defined; `shared`: the folders left out.
function(check program_dir shared)
  file(WRITE ${WORK}/layers.cmake "
set(LAYER_ROOT \"${WORK}\")
set(LAYER_TARGETS \"lib;program;engine;engine_tool\")
set(LAYER_DIR_lib \"${WORK}/lib\")
set(LAYER_FILES_lib \"${WORK}/lib/lib.h\")
set(LAYER_DIR_program \"${program_dir}\")
set(LAYER_FILES_program \"${WORK}/lib/main.cpp\")
set(LAYER_REACH_program \"lib\")
set(LAYER_DIR_engine \"${WORK}/engine\")
set(LAYER_FILES_engine \"${WORK}/engine/engine.h\")
set(LAYER_DIR_engine_tool \"${WORK}/engine\")
set(LAYER_SHARED_FOLDERS \"${shared}\")
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/layers.cmake -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
  set(result ${rc} PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()

check(${WORK}/lib "${WORK}/engine")
string(FIND "${said}" "lib/ holds two targets, lib and program" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the check did not refuse a folder of two targets: ${said}")
endif()
string(FIND "${said}" "engine/" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the check refused a folder left out on purpose: ${said}")
endif()

check(${WORK}/lib/program "")
string(FIND "${said}" "engine/ holds two targets, engine and engine_tool" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the check passed a folder of two targets that is not left out: ${said}")
endif()

check(${WORK}/lib/program "${WORK}/engine")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the check refused a tree of one target per folder: ${said}")
endif()
