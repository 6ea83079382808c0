# Helpers of the include checks (CheckIncludes.cmake, CheckLayers.cmake),
# included by them in script mode.

# korvo_code_files(<out> <root> <folder>...): every header and source below
# the folders of root, sorted.
function(korvo_code_files out root)
  set(files)
  foreach(folder IN LISTS ARGN)
    if(IS_DIRECTORY "${root}/${folder}")
      file(GLOB_RECURSE found LIST_DIRECTORIES false
        "${root}/${folder}/*.h" "${root}/${folder}/*.hpp" "${root}/${folder}/*.inl"
        "${root}/${folder}/*.c" "${root}/${folder}/*.cc" "${root}/${folder}/*.cpp")
      list(APPEND files ${found})
    endif()
  endforeach()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# korvo_resolve_include(<out> <root> <folder> <name>): the file a quoted
# include of name in a file of folder reaches, beside the file first and then
# from the root, as the compiler looks; "" when neither is a file.
function(korvo_resolve_include out root folder name)
  set(resolved "")
  if(EXISTS "${folder}/${name}" AND NOT IS_DIRECTORY "${folder}/${name}")
    get_filename_component(resolved "${folder}/${name}" REALPATH)
  elseif(EXISTS "${root}/${name}" AND NOT IS_DIRECTORY "${root}/${name}")
    get_filename_component(resolved "${root}/${name}" REALPATH)
  endif()
  set(${out} "${resolved}" PARENT_SCOPE)
endfunction()
