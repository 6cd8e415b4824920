# Where `cmake --install` puts the programs, and the Debian package CPack makes of them.
#
#   bin/                      ostrevan (the desktop program), ostrevan-mdb, ostrevan-initdb,
#                             ostrevan-experiment
#   lib/ostrevan-sim/         the stand-in simulator, plant and clear: programs the desktop
#                             program starts from the simulator's folder, not commands (a
#                             `clear` on the PATH would hide the terminal's own)
#   share/applications/       ostrevan.desktop
#   share/icons/hicolor/      the icon, scalable
#   share/doc/ostrevan-sim/   README.md, the simulator's README, copyright, changelog
#   share/man/man1/           a manual page for each program (when help2man is installed)
#
# On Windows everything goes into bin/ and only the programs are installed.
include(GNUInstallDirs)

set(OSTREVAN_PACKAGE_NAME ostrevan-sim)
set(OSTREVAN_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${OSTREVAN_PACKAGE_NAME})
set(OSTREVAN_SIMULATOR_DIR lib/${OSTREVAN_PACKAGE_NAME})
if(WIN32)
  set(OSTREVAN_SIMULATOR_DIR ${CMAKE_INSTALL_BINDIR})
endif()

foreach(program ostrevan ostrevan-mdb ostrevan-initdb ostrevan-experiment)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(TARGETS plant clear RUNTIME DESTINATION ${OSTREVAN_SIMULATOR_DIR})
if(WIN32)
  return()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/ostrevan.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ostrevan.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${OSTREVAN_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/simulator/README.md DESTINATION ${OSTREVAN_DOC_DIR}
        RENAME README.simulator.md)

find_program(GZIP_PROGRAM gzip REQUIRED)

# A reproducible package: every date in it (the files' times, the changelog's date, the manual
# pages' dates) is SOURCE_DATE_EPOCH, the date of the last commit unless the environment gives
# one, so the same commit packaged twice gives the same bytes. Without git (a source archive)
# the changelog's own time stands in. A new commit configures the build again.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(OSTREVAN_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  set(commit_time "")
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                            --git-path logs/HEAD
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(head_log AND EXISTS ${head_log})
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
    endif()
  endif()
  if(NOT commit_time MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/packaging/changelog commit_time "%s" UTC)
  endif()
  set(OSTREVAN_SOURCE_DATE_EPOCH ${commit_time})
endif()
# string(TIMESTAMP) below reads it from the environment; cpack reads the file when it starts.
# The file changes only with the epoch, and the manual pages are made again when it does.
set(ENV{SOURCE_DATE_EPOCH} ${OSTREVAN_SOURCE_DATE_EPOCH})
set(OSTREVAN_DATES_FILE ${PROJECT_BINARY_DIR}/packaging/cpack_dates.cmake)
file(CONFIGURE OUTPUT ${OSTREVAN_DATES_FILE}
     CONTENT "set(ENV{SOURCE_DATE_EPOCH} \"@OSTREVAN_SOURCE_DATE_EPOCH@\")\n" @ONLY)

# A manual page for every program, made by help2man from the program's own --help and
# --version, so the two never tell different stories. plant and clear are not commands on the
# PATH and their names are taken by other manual pages (clear(1) is the terminal's): their pages
# are in section 1 with the suffix "ostrevan" ("man 1ostrevan plant").
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM AND NOT CMAKE_CROSSCOMPILING)
  set(man_pages "")
  foreach(entry
          "ostrevan|1|edit a plant's parts, machines and cells and start simulation runs"
          "ostrevan-mdb|1|read and write Access 2000 database files"
          "ostrevan-initdb|1|create the plant database and install the stand-in simulator"
          "ostrevan-experiment|1|rank a cell's combinations of part types by simulating them"
          "plant|1ostrevan|the stand-in plant simulator"
          "clear|1ostrevan|remove the stand-in plant simulator's previous results")
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 1 section)
    list(GET fields 2 summary)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${PROJECT_BINARY_DIR}/man/${program}.${section})
    # The simulator's version line names the pair, not the program the page is about.
    set(version_option "")
    if(program STREQUAL "plant" OR program STREQUAL "clear")
      set(version_option --version-string=${PROJECT_VERSION})
    endif()
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              SOURCE_DATE_EPOCH=${OSTREVAN_SOURCE_DATE_EPOCH} ${HELP2MAN_PROGRAM} --no-info --section=${section} --name=${summary}
              --source=Ostrevan-Sim ${version_option} --output=${page}
              $<TARGET_FILE:${program}>
      COMMAND ${GZIP_PROGRAM} -9nf ${page}
      DEPENDS ${program} ${OSTREVAN_DATES_FILE}
      COMMENT "Manual page ${program}(${section})"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "No manual pages: help2man is not installed")
endif()

set(OSTREVAN_PACKAGE_MAINTAINER "Ostrevan-Sim developers <developers@ostrevan-sim.example>"
    CACHE STRING "The Debian package's maintainer")

# The changelog, compressed as Debian wants it (gzip -9, no name or time inside).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog_text "")
file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_text)
string(REPLACE "@VERSION@" "${PROJECT_VERSION}" changelog_text "${changelog_text}")
string(REPLACE "@MAINTAINER@" "${OSTREVAN_PACKAGE_MAINTAINER}" changelog_text "${changelog_text}")
string(REPLACE "@DATE@" "${changelog_date}" changelog_text "${changelog_text}")
file(WRITE ${PROJECT_BINARY_DIR}/packaging/changelog "${changelog_text}")
execute_process(COMMAND ${GZIP_PROGRAM} -9nf ${PROJECT_BINARY_DIR}/packaging/changelog
                RESULT_VARIABLE gzip_failed)
if(gzip_failed)
  message(FATAL_ERROR "cannot compress the Debian changelog")
endif()
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${OSTREVAN_DOC_DIR})

# cpack (in the build folder) writes ostrevan-sim_VERSION_ARCH.deb; the libraries the programs
# link are found by dpkg-shlibdeps and become the package's dependencies.
find_program(DPKG_PROGRAM dpkg)
if(DPKG_PROGRAM)
  execute_process(COMMAND ${DPKG_PROGRAM} --print-architecture
                  OUTPUT_VARIABLE deb_architecture OUTPUT_STRIP_TRAILING_WHITESPACE)
else()
  set(deb_architecture amd64)
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${OSTREVAN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# A package without a Debian revision is a native one: its changelog is changelog.gz.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plant cell database and simulation front end")
# The long description; CPack indents each line by one blank, and "." stands for an empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ostrevan-Sim keeps a plant's parts, process plan steps, machines and cells
in an Access 2000 database file, read and written by its own engine. For a
run the user picks a cell and a mix of part types; the program writes the
simulator's input files and starts the simulator.
.
The package also holds the engine's command-line tool ostrevan-mdb, the
set-up tool ostrevan-initdb, which creates the demo plant database, a
stand-in plant simulator, and ostrevan-experiment, which ranks a cell's
combinations of part types by simulating each of them several times.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_architecture})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME ${OSTREVAN_PACKAGE_NAME}_${PROJECT_VERSION}_${deb_architecture}.deb)
# The package's file times are the build's date.
set(CPACK_PROJECT_CONFIG_FILE ${OSTREVAN_DATES_FILE})
include(CPack)
