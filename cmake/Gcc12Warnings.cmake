# GCC 12's optimiser warns about code inside the standard library's std::string and std::variant
# that cannot go wrong: with -O2 (Release) it inlines them far enough to see a path that no value
# reaches, and reports it. Each file that meets one is silenced here for that one warning, and
# only with GCC 12, so every other warning in it, and every file not listed, still counts (as an
# error with PLOX_WERROR). A new one: add the file to the list that names its warning; a file the
# compiler no longer warns about: take it out.

# The folder whose CMakeLists.txt made the target compiling FILE (a path below the source root):
# source properties live in that folder's scope.
function(plox_owner_dir file out)
  get_filename_component(dir ${CMAKE_SOURCE_DIR}/${file} DIRECTORY)
  while(NOT EXISTS ${dir}/CMakeLists.txt AND NOT dir STREQUAL CMAKE_SOURCE_DIR)
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

function(plox_quiet_false_positive option)
  foreach(file IN LISTS ARGN)
    plox_owner_dir(${file} dir)
    set_property(SOURCE ${CMAKE_SOURCE_DIR}/${file} DIRECTORY ${dir} APPEND PROPERTY
                 COMPILE_OPTIONS ${option})
  endforeach()
endfunction()

# Called from the top-level list once every folder of src/ is added.
function(plox_gcc12_false_positives)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12
     OR CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 13)
    return()
  endif()
  # GCC bugs 105329 and 105651: a short literal put before a string ("#" + std::to_string(n),
  # "\"" + s) or assigned to one (s = "x") becomes std::string::_M_replace, in which the compiler
  # loses track of the lengths and claims the memcpy of 9223372036854775810 bytes "may overlap".
  # MovieClip.cpp meets it through Timeline.hpp's label of a frame's object.
  plox_quiet_false_positive(-Wno-restrict
    src/runtime/assets/AssetLibrary.cpp
    src/runtime/core/Utf8.cpp
    src/runtime/display/MovieClip.cpp
    src/runtime/online/RemotingConnection.cpp
    src/plox/system/Keyb.cpp
    src/plox/system/util/Align.cpp
    src/plox/system/util/StringUtil.cpp
    src/game/project/Game.cpp
    src/app/KeyCodes.cpp
    src/app/Presenter.cpp)
  # A runtime::Value made from a number and moved into a list: GCC follows the move of the
  # variant into its string alternative, which that value never holds, and calls the string's
  # length "maybe uninitialized" (SaveData.cpp, the inventory's list of counts).
  plox_quiet_false_positive(-Wno-maybe-uninitialized
    src/game/project/SaveData.cpp)
endfunction()
