# Checks the layers over the manifest that cmake/layer_check.cmake writes (cmake -DMANIFEST=...
# -P check_layers.cmake); fails, naming every fault, when
#   - a file of a target includes a header of the project that belongs to a target it does not
#     build on (a lower layer reaching up, or across),
#   - a file includes a header of the project that no target lists, outside its own folder,
#   - a source file of the product, the tests or the benchmarks is listed by no target,
#   - a file in a folder of the engine's src/ includes one of another of its folders that the
#     first does not build on (LAYER_ENGINE_BELOW_<folder>),
#   - a folder of the product defines more than one target (each target is its folder; the
#     folders in LAYER_SHARED_FOLDERS are left out).
# Includes are the quoted ones ("record_source/record_source.h"), found from the project's root, from
# the including file's folder, from the engine's include folder, from its src/ (the engine's own
# files and the tests that build on them) or from jet/ (the platform layer).
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST)
  message(FATAL_ERROR "check_layers.cmake: give -DMANIFEST=<layers.cmake>")
endif()
include(${MANIFEST})

# owner_<hash of path>: the target that lists the file.
foreach(t ${LAYER_TARGETS})
  foreach(f ${LAYER_FILES_${t}})
    string(MD5 key "${f}")
    set(owner_${key} ${t})
  endforeach()
endforeach()

# Whether target `t` is defined in one of the folders given after it (or below one), into `out`.
function(defined_below t out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(folder ${ARGN})
    cmake_path(IS_PREFIX folder "${LAYER_DIR_${t}}" NORMALIZE below)
    if(below)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The folder of the engine's src/ that holds `path` (one of LAYER_ENGINE_FOLDERS), or "".
function(engine_folder_of path out)
  set(${out} "" PARENT_SCOPE)
  if(NOT LAYER_ENGINE_SRC)
    return()
  endif()
  cmake_path(IS_PREFIX LAYER_ENGINE_SRC "${path}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH rel ${LAYER_ENGINE_SRC} ${path})
    string(REGEX REPLACE "/.*" "" folder "${rel}")
    if(folder IN_LIST LAYER_ENGINE_FOLDERS)
      set(${out} ${folder} PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(faults "")
foreach(t ${LAYER_TARGETS})
  defined_below(${t} unchecked ${LAYER_UNCHECKED_FOLDERS})
  if(unchecked)
    continue()
  endif()
  foreach(f ${LAYER_FILES_${t}})
    if(NOT EXISTS ${f})
      continue()
    endif()
    cmake_path(GET f PARENT_PATH here)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
      set(found "")
      foreach(base ${LAYER_ROOT} ${here} ${LAYER_ROOT}/jet/include ${LAYER_ROOT}/jet/src ${LAYER_ROOT}/jet)
        if(NOT found AND EXISTS ${base}/${name} AND NOT IS_DIRECTORY ${base}/${name})
          cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE found)
        endif()
      endforeach()
      if(NOT found)
        continue()  # not the project's: the standard library, Qt, a generated file
      endif()
      string(MD5 key "${found}")
      set(owner "${owner_${key}}")
      file(RELATIVE_PATH shown ${LAYER_ROOT} ${f})
      if(owner STREQUAL "")
        cmake_path(GET found PARENT_PATH there)
        cmake_path(IS_PREFIX LAYER_DIR_${t} "${there}" NORMALIZE local)
        if(NOT local)
          string(APPEND faults "\n  ${shown} (${t}) includes \"${name}\", which no target lists")
        endif()
      elseif(NOT owner STREQUAL t AND NOT owner IN_LIST LAYER_REACH_${t})
        string(APPEND faults "\n  ${shown} (${t}) includes \"${name}\" of ${owner}, which ${t} does not build on")
      endif()
      engine_folder_of("${f}" from)
      engine_folder_of("${found}" to)
      if(from AND to AND NOT from STREQUAL to AND NOT to IN_LIST LAYER_ENGINE_BELOW_${from})
        string(APPEND faults "\n  ${shown} includes \"${name}\": the engine's ${from}/ does not build on ${to}/")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(folder ${LAYER_LISTED_FOLDERS})
  file(GLOB_RECURSE sources LIST_DIRECTORIES false ${folder}/*.cpp)
  foreach(f ${sources})
    cmake_path(NORMAL_PATH f)
    string(MD5 key "${f}")
    if("${owner_${key}}" STREQUAL "")
      file(RELATIVE_PATH shown ${LAYER_ROOT} ${f})
      # The fuzz targets are built by their own configuration (OSTREVAN_FUZZ).
      if(NOT shown MATCHES "^tests/fuzz/")
        string(APPEND faults "\n  ${shown} is listed by no target")
      endif()
    endif()
  endforeach()
endforeach()

# folder_<hash of folder>: the first target defined there.
foreach(t ${LAYER_TARGETS})
  defined_below(${t} shared ${LAYER_UNCHECKED_FOLDERS} ${LAYER_SHARED_FOLDERS})
  if(shared)
    continue()
  endif()
  string(MD5 key "${LAYER_DIR_${t}}")
  if(DEFINED folder_${key})
    file(RELATIVE_PATH shown ${LAYER_ROOT} ${LAYER_DIR_${t}})
    string(APPEND faults "\n  ${shown}/ holds two targets, ${folder_${key}} and ${t}")
  else()
    set(folder_${key} ${t})
  endif()
endforeach()

if(faults)
  message(FATAL_ERROR "The layers are broken:${faults}\nSee docs/architecture.md.")
endif()
