# Fails when a file includes a header of a library above its own:
#   cmake -DKORVO_ROOT=<source folder> -P cmake/CheckLayers.cmake
#
# The table below lists the libraries bottom to top, one folder each. A file
# belongs to the library of the longest folder in the table that holds it; it
# may include headers of its own library and of every library listed before
# it, never one listed after it. Every file under the layered trees must lie
# in a folder of the table, so a new library gets its place before it gets
# its files; the sub-folders that group a library by concern (those of
# platform/ and framework/) are its own. Run by ctest as "includes_point_down".

cmake_minimum_required(VERSION 3.25)

if(NOT KORVO_ROOT)
  message(FATAL_ERROR "KORVO_ROOT is not set")
endif()
get_filename_component(KORVO_ROOT "${KORVO_ROOT}" REALPATH)

# Bottom to top.
set(order
  platform                 # the operating system's services, in sub-folders by concern
  core                     # pack files, ini files, strings, XML, random numbers
  core/storage             # the storage library
  graphics                 # images and drawing
  graphics/fonts           # fonts
  raster                   # the software triangle rasterizer
  graphics/display         # the display
  audio                    # the sound manager and the game's sound library
  framework                # application, widgets, resources, demos, crash, net, in sub-folders
  game/base                # resource ids, texts, sounds by name, the application seam
  game/effects             # drawable objects, pictures, sprites, animations, particles
  game/catalogs            # stages, tilesets, music lists, characters, backgrounds, jewels, clothes
  game/layout              # the tile-layout engine
  game/profile             # players, progress, scores
  game/ui                  # screen and pop-up bases, styles, UI files, widgets, dialogs
  game/minigames           # the mini-game interface
  game/minigames/puzzles   # the picture puzzles
  game/minigames/ISpy      # the hidden-object game
  game/minigames/greattree # the great tree
  game/minigames/jewels    # the jewel placing game
  game/minigames/memory    # the memory pairs
  game/minigames/factory   # the mini-game factory, which names every game
  game/board               # the board screen
  game/screens             # logos, title, menu, map, list, clothes, game over, comic
  game/app                 # the game application
  game/main                # the program's entry
)
set(roots platform core graphics raster audio framework game)

# The library of a path relative to the root: the longest folder of the
# table it lies in, "" when none.
function(library_of path out)
  set(best "")
  foreach(folder IN LISTS order)
    string(LENGTH "${folder}" length)
    string(LENGTH "${best}" bestLength)
    if(path MATCHES "^${folder}/" AND length GREATER bestLength)
      set(best "${folder}")
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
korvo_code_files(files "${KORVO_ROOT}" ${roots})

set(faults)
foreach(file IN LISTS files)
  file(RELATIVE_PATH shown "${KORVO_ROOT}" "${file}")
  library_of("${shown}" own)
  if(own STREQUAL "")
    get_filename_component(folder "${shown}" DIRECTORY)
    list(APPEND faults "${shown}: its folder ${folder}/ has no place in the table of libraries")
    continue()
  endif()
  list(FIND order "${own}" ownLevel)
  get_filename_component(folder "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    korvo_resolve_include(resolved "${KORVO_ROOT}" "${folder}" "${name}")
    if(resolved STREQUAL "")
      continue() # not ours: the include check speaks of those
    endif()
    file(RELATIVE_PATH inside "${KORVO_ROOT}" "${resolved}")
    library_of("${inside}" theirs)
    if(theirs STREQUAL "")
      continue()
    endif()
    list(FIND order "${theirs}" theirLevel)
    if(theirLevel GREATER ownLevel)
      list(APPEND faults "${shown} (${own}): #include \"${name}\" reaches up to ${theirs}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN order " < " table)
  message(FATAL_ERROR
    "A library may include only its own headers and those of the libraries below it "
    "(${table}):\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files include nothing above their own library")
