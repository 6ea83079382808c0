# Fails when a test source under tests/ is part of no target, so its tests
# would silently never run (a test file put in a folder that no korvo_tests
# line names):
#   cmake -DLIST=<file> -P cmake/CheckTestSources.cmake
# The configure step (korvo_list_unbuilt_test_sources in cmake/Korvo.cmake)
# writes the sources it found in no target to LIST, one a line. Run by ctest
# as "every_test_source_built".

cmake_minimum_required(VERSION 3.25)

if(NOT LIST OR NOT EXISTS "${LIST}")
  message(FATAL_ERROR "LIST names no file: configure the build first")
endif()
file(STRINGS "${LIST}" unbuilt)
if(unbuilt)
  list(JOIN unbuilt "\n  " text)
  message(FATAL_ERROR
    "These test sources are built by no target (give their folder a korvo_tests line in "
    "tests/CMakeLists.txt):\n  ${text}")
endif()
message(STATUS "Every test source is built")
