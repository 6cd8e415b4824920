# The layers, checked by the build (docs/architecture.md draws them).
#
# A target may include the headers of the targets it links, directly or through them, and its
# own; nothing else of the project. So a lower layer that includes a header of a higher one
# fails the build, as does a header that belongs to no target. Every source file of the
# product, of the tests and of the benchmarks must be listed by a target, since no target
# gathers its files by a pattern.
#
# Included once, after every target is defined: it writes what the targets list and link into
# layers.cmake in the build tree, and the target layer_check (part of every build) runs
# cmake/check_layers.cmake over it whenever a listed file changes.

# Every target defined in `dir` and the folders below it, into `out`.
function(ostrevan_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    ostrevan_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ostrevan_layer_check)
  ostrevan_targets_below(${PROJECT_SOURCE_DIR} all)
  set(ours "")
  foreach(t ${all})
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(type ${t} TYPE)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE inside)
    if(inside AND type MATCHES "STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY")
      list(APPEND ours ${t})
    endif()
  endforeach()

  set(manifest "# Written by cmake/layer_check.cmake: what each target lists and builds on.\n")
  string(APPEND manifest "set(LAYER_ROOT \"${PROJECT_SOURCE_DIR}\")\n")
  string(APPEND manifest "set(LAYER_TARGETS \"${ours}\")\n")
  set(every_file "")
  foreach(t ${ours})
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(type ${t} TYPE)
    set(files "")
    # Header-only (interface) libraries list their headers too.
    get_target_property(sources ${t} SOURCES)
    if(sources)
      foreach(f ${sources})
        if(f MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${path}" NORMALIZE generated)
        if(NOT generated)
          list(APPEND files ${path})
        endif()
      endforeach()
    endif()
    list(APPEND every_file ${files})
    # The targets of the project this one builds on, through the targets it links.
    set(reach "")
    set(queue ${t})
    while(queue)
      list(POP_FRONT queue current)
      get_target_property(current_type ${current} TYPE)
      set(links "")
      if(NOT current_type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${current} LINK_LIBRARIES)
      endif()
      get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
      foreach(link ${links} ${interface_links})
        if(TARGET ${link} AND link IN_LIST ours AND NOT link IN_LIST reach)
          list(APPEND reach ${link})
          list(APPEND queue ${link})
        endif()
      endforeach()
    endwhile()
    string(APPEND manifest "set(LAYER_DIR_${t} \"${dir}\")\n")
    string(APPEND manifest "set(LAYER_FILES_${t} \"${files}\")\n")
    string(APPEND manifest "set(LAYER_REACH_${t} \"${reach}\")\n")
  endforeach()
  # The folders whose source files must all be listed by some target: in a build of everything
  # (a build without the desktop program, the tests, the benchmarks or plant's window leaves
  # their files out on purpose).
  set(listed_folders "")
  if(OSTREVAN_BUILD_DESKTOP AND OSTREVAN_BUILD_TESTS AND TARGET plant_window
     AND NOT OSTREVAN_FUZZ)
    set(folders fixed_paths base schema values record_source forms records command_line plant_run
                selection_screens app tools experiment simulator jet tests)
    if(TARGET bench_jet_scan)
      list(APPEND folders bench)
    endif()
    foreach(folder ${folders})
      list(APPEND listed_folders ${PROJECT_SOURCE_DIR}/${folder})
    endforeach()
  endif()
  string(APPEND manifest "set(LAYER_LISTED_FOLDERS \"${listed_folders}\")\n")
  # Every folder of the product is one target; none is left out of that rule today.
  string(APPEND manifest "set(LAYER_SHARED_FOLDERS \"\")\n")
  # The engine's folders and what each may include (jet/CMakeLists.txt).
  get_property(engine_folders GLOBAL PROPERTY OSTREVAN_ENGINE_FOLDERS)
  string(APPEND manifest "set(LAYER_ENGINE_SRC \"${PROJECT_SOURCE_DIR}/jet/src\")\n")
  foreach(entry ${engine_folders})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 folder)
    string(REGEX REPLACE "^[^=]*=" "" below "${entry}")
    string(REPLACE "," ";" below "${below}")
    string(APPEND manifest "set(LAYER_ENGINE_BELOW_${folder} \"${below}\")\n")
    string(APPEND manifest "list(APPEND LAYER_ENGINE_FOLDERS ${folder})\n")
  endforeach()
  # The test and benchmark programs are not held to the layers, only to being listed.
  string(APPEND manifest "set(LAYER_UNCHECKED_FOLDERS \"${PROJECT_SOURCE_DIR}/tests;${PROJECT_SOURCE_DIR}/bench\")\n")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/layers.cmake CONTENT "${manifest}")

  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/layers.stamp
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/layers.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/layers.stamp
    DEPENDS ${every_file} ${PROJECT_BINARY_DIR}/layers.cmake ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the layers: each target includes only what it builds on"
    VERBATIM)
  add_custom_target(layer_check ALL DEPENDS ${PROJECT_BINARY_DIR}/layers.stamp)
endfunction()

ostrevan_layer_check()
