# Fails when code above platform/ reaches the operating system or a
# third-party library other than through platform/:
#   cmake -DKORVO_ROOT=<source folder> -P cmake/CheckIncludes.cmake
#
# Every header and source under the layered folders may include only the
# standard C++ library, the standard C library, and our own files. A platform
# header they include is held to the same rule, so SDL or POSIX declarations
# cannot arrive through it either. Run by ctest as "includes_above_platform".

cmake_minimum_required(VERSION 3.25)

if(NOT KORVO_ROOT)
  message(FATAL_ERROR "KORVO_ROOT is not set")
endif()
get_filename_component(KORVO_ROOT "${KORVO_ROOT}" REALPATH)

set(layers core graphics raster audio framework game)

set(cxx_headers
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
  concepts condition_variable coroutine deque exception execution filesystem format
  forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
  istream iterator latch limits list locale map memory memory_resource mutex new numbers
  numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
# The C library's own names. <signal.h> is left out: beyond <csignal> it
# declares the POSIX signal calls.
set(c_headers
  assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h
  stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h)

include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
korvo_code_files(files "${KORVO_ROOT}" ${layers})

set(faults)
set(seen ${files})
set(queue ${files})
while(queue)
  list(POP_FRONT queue file)
  file(RELATIVE_PATH shown "${KORVO_ROOT}" "${file}")
  if(DEFINED "via_${shown}")
    string(APPEND shown " (included by ${via_${shown}})")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" target "${line}")
    if(target MATCHES "^<([^>]+)>")
      set(name "${CMAKE_MATCH_1}")
      if(NOT name IN_LIST cxx_headers AND NOT name IN_LIST c_headers)
        list(APPEND faults "${shown}: #include <${name}>")
      endif()
    elseif(target MATCHES "^\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      korvo_resolve_include(resolved "${KORVO_ROOT}" "${folder}" "${name}")
      if(resolved STREQUAL "")
        list(APPEND faults "${shown}: #include \"${name}\" is none of our files")
        continue()
      endif()
      # Our other layers are checked in their own right; what platform/
      # offers them is followed.
      file(RELATIVE_PATH inside "${KORVO_ROOT}" "${resolved}")
      if(inside MATCHES "^platform/" AND NOT resolved IN_LIST seen)
        list(APPEND seen "${resolved}")
        set("via_${inside}" "${shown}")
        list(APPEND queue "${resolved}")
      endif()
    else()
      list(APPEND faults "${shown}: #include ${target} names no file")
    endif()
  endforeach()
endwhile()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR
    "Only the standard C and C++ libraries and our own files may be included above "
    "platform/ (and in the platform headers they use); system, SDL, FreeType, image and "
    "compression libraries are reached through platform/:\n  ${text}")
endif()
list(LENGTH seen count)
message(STATUS "${count} files include only standard and own headers")
