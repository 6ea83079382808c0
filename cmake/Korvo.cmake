# Shared build settings and the helpers that make one static library per folder.

set(KORVO_ROOT ${CMAKE_SOURCE_DIR})

add_library(korvo_options INTERFACE)
target_include_directories(korvo_options INTERFACE ${KORVO_ROOT})
target_compile_options(korvo_options INTERFACE -Wall -Wextra)
# GCC 12 at -O3 reports overlapping copies inside the standard library's
# string concatenation that cannot happen (its bug 105329): the warning says
# nothing about our code there, and the sanitizer build checks real copies.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(korvo_options INTERFACE -Wno-restrict)
endif()
if(KORVO_WERROR)
  target_compile_options(korvo_options INTERFACE -Werror)
endif()
if(KORVO_SANITIZE)
  target_compile_options(korvo_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(korvo_options INTERFACE -fsanitize=address,undefined)
endif()
if(KORVO_FUZZ)
  # Everything runs under the sanitizers; undefined behaviour stops the run
  # like any other fault. Only the libraries, where the readers the fuzzers
  # drive live, are instrumented for coverage (korvo_library below): the
  # tests and tools would pay for it in compile and run time and guide no
  # fuzzer. The fuzz targets add the driver.
  target_compile_options(korvo_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(korvo_options INTERFACE -fsanitize=address,undefined)
  set(KORVO_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()

# lld links the large test and fuzz executables in a fraction of the time
# the default linker takes; without it the default linker does the work.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KORVO_HAS_LLD)
if(KORVO_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()

find_package(Threads REQUIRED)

# korvo_sources_of(<out> <folder> [<sub-folder>...]): every .cpp file in the
# folder and in each named sub-folder of it (not deeper). A named sub-folder
# that does not exist is an error, so a misspelt or removed one is seen.
function(korvo_sources_of out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(sub IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${folder}/${sub})
      message(FATAL_ERROR "${folder}/${sub}/ is named as a sub-folder but is none")
    endif()
    file(GLOB more CONFIGURE_DEPENDS ${folder}/${sub}/*.cpp)
    list(APPEND sources ${more})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# korvo_unity_build(<target>): the target's sources compiled a few to a
# translation unit, which roughly halves a clean build (most of a file's time
# is the headers it shares with its neighbours). A file that
# defines macros, sets pragmas, includes the X11 headers (macros named None,
# Bool, Success) or numbers its sites with __COUNTER__ (the tunable constants
# do) stays a unit of its own: in a shared unit its macros would reach the
# files after it and its counter would not start at zero.
# The check runs when the build is configured; a file that gains a macro later
# is seen at the next configure, and clashing names fail the compile.
# Files whose own helpers carry the same names as a neighbour's (a constant
# kPi, a Table(), a ConfigLock()) are compiled alone too.
set(KORVO_UNITY_ALONE
  audio/SoundMgrPlay.cpp
  core/storage/PackFile.cpp
  game/effects/EffectScene.cpp
  game/effects/IniParticleSystem.cpp
  game/profile/ProgressRecord.cpp
  graphics/display/DDImageSurface.cpp
  graphics/display/DDImageSurfaceXform.cpp
  graphics/display/DDInterfaceCursor.cpp
  platform/display/DirectDraw.cpp
  platform/system/NamedBlock.cpp
  platform/system/Sync.cpp
  platform/window/MessageBox.cpp
  tools/datagen/ArtShapes.cpp
  tools/datagen/ArtWidgets.cpp
  tools/datagen/BoardArt.cpp
  tools/datagen/CatalogArt.cpp
  tools/datagen/ISpyArt.cpp
  tools/datagen/MemoryArt.cpp
  tools/datagen/StoryArt.cpp
  tools/datalint/PopupLint.cpp
  tools/datalint/PuzzleLint.cpp)

function(korvo_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity file includes the sources, so GCC takes a type of an anonymous
    # namespace used by a class declared in a header for a header's own.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${folder}/${source}")
    endif()
    file(STRINGS ${source} own REGEX "^[ \t]*#[ \t]*(define|pragma)|__COUNTER__|ModVal\\.h|X11/|SDL_syswm")
    file(RELATIVE_PATH relative ${KORVO_ROOT} ${source})
    if(own OR relative IN_LIST KORVO_UNITY_ALONE)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# korvo_library(<name> [FOLDERS <sub-folders>...] [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# A static library made of every .cpp file in the calling folder (not its sub-folders)
# and in each of the FOLDERS, the sub-folders of a library grouped by concern.
# PRIVATE_DEPS are for third-party libraries: their include paths stay in this
# library, while the programs above still link them.
function(korvo_library name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS;PRIVATE_DEPS" ${ARGN})
  korvo_sources_of(sources ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_FOLDERS})
  if(sources)
    add_library(${name} STATIC ${sources})
    if(KORVO_UNITY_LIBRARIES)
      korvo_unity_build(${name})
    endif()
    target_link_libraries(${name} PUBLIC korvo_options ${ARG_DEPS})
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    target_compile_options(${name} PRIVATE ${KORVO_FUZZ_COVERAGE})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE korvo_options ${ARG_DEPS})
  endif()
endfunction()

# Test code is compiled for a quick build: the libraries under test keep the
# build type's optimisation and debug information, the tests themselves run
# unoptimised, with line tables for the sanitizers' and a debugger's stacks
# in every build type but Release, which has no debug information anywhere (a
# failure names its file and line without it, and GCC's line tables made
# the test code take half as long again to compile). GoogleTest's header is
# precompiled once, by the test support library, and reused by every test
# executable.
set(KORVO_TEST_COMPILE_OPTIONS -O0 $<$<NOT:$<CONFIG:Release>>:-g1>)

# korvo_test_code(<target>): the settings above for a target of test code.
function(korvo_test_code target)
  target_compile_options(${target} PRIVATE ${KORVO_TEST_COMPILE_OPTIONS})
  if(target STREQUAL "korvo_testsupport")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  else()
    target_precompile_headers(${target} REUSE_FROM korvo_testsupport)
  endif()
endfunction()

# korvo_tests(<name> DIR <folder under tests/> [FOLDERS <sub-folders>...] DEPS <targets>...
#             [WINDOW_TESTS] [EACH_FILE | EACH_FOLDER])
# One GoogleTest executable made of every .cpp file in the folder and in each of
# its FOLDERS (those of a library grouped by concern). ctest runs it whole, in
# one process with the tests in a random order (the seed is printed), and, with
# KORVO_TEST_EACH, also each test in a process of its own.
# Parts of it can be ctest entries of their own, each in one process with its
# tests in a random order too, side by side with the rest; the whole run
# ("<name>") leaves their tests out:
# - with WINDOW_TESTS, each window-test file of the folder ("<Name>XTest.cpp"),
#   "<name>_<Name>X", labelled "window", so that a run can take or leave them
#   as a whole: they mostly wait on a program under Xvfb, so they wait side by
#   side instead of one after another; and each frame-test file
#   ("<Name>FramesTest.cpp", "<name>_<Name>Frames"), unlabelled: headless, but
#   each plays the game for a minute and more under the sanitizers;
# - with EACH_FILE, every test file ("<File>Test.cpp", "<name>_<File>"), and
#   with EACH_FOLDER the files of each of the FOLDERS together
#   ("<name>_<sub-folder>"): for an executable whose whole run takes minutes,
#   which on a small busy machine comes near ctest's time limit and holds one
#   core while the others wait. A process start costs the better part of a
#   second under the sanitizers, so an executable of many short files stays
#   whole or is split by folder.
# An entry runs the suites its files define (parameterised ones under any
# instantiation); a suite that two entries' files define goes with the first.
# The whole run of an executable split by file runs only a test that no TEST
# line of a file names, normally none; split by folder, it runs the files of
# the folder itself.
function(korvo_tests name)
  cmake_parse_arguments(ARG "WINDOW_TESTS;EACH_FILE;EACH_FOLDER" "DIR" "FOLDERS;DEPS" ${ARGN})
  korvo_sources_of(sources ${KORVO_ROOT}/tests/${ARG_DIR} ${ARG_FOLDERS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # Most of a test file's compile time is the same work in every file (the
  # GoogleTest header and its templates), so several files share one
  # translation unit; a file's own helpers carry names of their own for it.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${KORVO_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE 16)
  if(KORVO_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unity file includes the test files, so GCC takes a fixture in an
    # anonymous namespace for one declared in a header and warns of it.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvo_testsupport GTest::gtest GTest::gtest_main)
  korvo_test_code(${name})
  # Where the shipped data set lives, for the tests that read it.
  target_compile_definitions(${name} PRIVATE KORVO_DATA_DIR="${KORVO_ROOT}/data")
  # Tests are headless by construction: whatever opens a display or a sound
  # device picks the headless host or SDL's dummy drivers itself.

  # The entries apart from the whole run, each with its files in files_<entry>.
  set(entries)
  set(taken)
  set(windowFiles)
  if(ARG_WINDOW_TESTS)
    file(GLOB windowFiles CONFIGURE_DEPENDS ${KORVO_ROOT}/tests/${ARG_DIR}/*XTest.cpp)
    file(GLOB frameFiles CONFIGURE_DEPENDS ${KORVO_ROOT}/tests/${ARG_DIR}/*FramesTest.cpp)
    list(APPEND taken ${windowFiles} ${frameFiles})
  endif()
  if(ARG_EACH_FILE)
    list(APPEND taken ${sources})
    list(REMOVE_DUPLICATES taken)
  endif()
  foreach(file IN LISTS taken)
    get_filename_component(entry "${file}" NAME_WE)
    string(REGEX REPLACE "Test$" "" entry "${entry}")
    if(entry IN_LIST entries)
      message(FATAL_ERROR "${file}: a second test file named so in ${name}; each names a ctest entry")
    endif()
    list(APPEND entries ${entry})
    set(files_${entry} ${file})
  endforeach()
  if(ARG_EACH_FOLDER)
    foreach(folder IN LISTS ARG_FOLDERS)
      korvo_sources_of(files_${folder} ${KORVO_ROOT}/tests/${ARG_DIR}/${folder})
      list(APPEND entries ${folder})
    endforeach()
  endif()
  # The gtest patterns of the suites already given to an entry.
  set(claimed)
  foreach(entry IN LISTS entries)
    set(patterns)
    set(window FALSE)
    foreach(file IN LISTS files_${entry})
      if(file IN_LIST windowFiles)
        set(window TRUE)
      endif()
      file(STRINGS "${file}" lines REGEX "^TEST(_F|_P)?\\([A-Za-z0-9_]+,")
      foreach(line IN LISTS lines)
        string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
        if(NOT "${suite}.*" IN_LIST claimed AND NOT "${suite}.*" IN_LIST patterns)
          list(APPEND patterns "${suite}.*" "*/${suite}.*")
        endif()
      endforeach()
    endforeach()
    # Files of helpers only, or files whose suites an earlier entry took.
    if(NOT patterns)
      continue()
    endif()
    list(APPEND claimed ${patterns})
    string(JOIN ":" patterns ${patterns})
    add_test(NAME ${name}_${entry} COMMAND ${name} --gtest_shuffle --gtest_random_seed=0 --gtest_filter=${patterns}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    if(window)
      set_tests_properties(${name}_${entry} PROPERTIES LABELS window)
    endif()
  endforeach()
  set(filter)
  if(claimed)
    string(JOIN ":" claimed ${claimed})
    set(filter --gtest_filter=-${claimed})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_shuffle --gtest_random_seed=0 ${filter}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(KORVO_TEST_EACH)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# korvo_list_unbuilt_test_sources(<file> [FIXTURES <folder>...]): writes to
# <file> every source under tests/ that no target of the build compiles, one a
# line (the fuzz targets count only in a build with KORVO_FUZZ). The FIXTURES
# folders (relative to the source folder) hold data that tests read, sources
# among it, and are passed over. Called once every target exists;
# cmake/CheckTestSources.cmake fails on a list that is not empty.
function(korvo_list_unbuilt_test_sources file)
  cmake_parse_arguments(ARG "" "" "FIXTURES" ${ARGN})
  set(built)
  set(dirs ${KORVO_ROOT})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      get_target_property(base ${target} SOURCE_DIR)
      if(NOT sources)
        continue()
      endif()
      foreach(source IN LISTS sources)
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${base}")
        list(APPEND built "${source}")
      endforeach()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()

  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${KORVO_ROOT}/tests/*.cpp ${KORVO_ROOT}/tests/*.cc
    ${KORVO_ROOT}/tests/*.c)
  set(unbuilt)
  foreach(source IN LISTS tests)
    file(RELATIVE_PATH shown "${KORVO_ROOT}" "${source}")
    if(source IN_LIST built OR (NOT KORVO_FUZZ AND shown MATCHES "^tests/fuzz/fuzz_[^/]*\\.cpp$"))
      continue()
    endif()
    set(fixture FALSE)
    foreach(folder IN LISTS ARG_FIXTURES)
      string(FIND "${shown}" "${folder}/" at)
      if(at EQUAL 0)
        set(fixture TRUE)
      endif()
    endforeach()
    if(NOT fixture)
      list(APPEND unbuilt "${shown}")
    endif()
  endforeach()
  list(JOIN unbuilt "\n" text)
  file(WRITE "${file}" "${text}")
endfunction()
