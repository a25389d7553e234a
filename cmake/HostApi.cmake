# Finds the host's SDK and the folder its plugins are installed into.
#
# hostapi/ declares both host interfaces with the host's own binary layout, so
# the plugin builds and installs with or without an SDK. Where the host's own
# headers are found (and LISSELMARK_USE_HOST_SDK is on), the plugin compiles
# against them and a build-time check proves that our declarations lay out
# everything alike; the built-in host and its test plugins always use ours.
#
# Sets:
#   LISSELMARK_API3_INCLUDE_DIR, LISSELMARK_API4_INCLUDE_DIR: our declarations
#   LISSELMARK_SDK_API3_DIR, LISSELMARK_SDK_API4_DIR: the host's, or empty
#   LISSELMARK_PLUGIN_API3_INCLUDE_DIR, LISSELMARK_PLUGIN_API4_INCLUDE_DIR:
#     what the plugin compiles against
#   LISSELMARK_PLUGIN_DIR: the host's plugin folder (relative: to the prefix)
#   LISSELMARK_PLUGIN_DIR_FROM_HOST: ON when that folder was found from the host
#   LISSELMARK_DEFAULT_PLUGIN_DIR: the folder used when none is found

option(LISSELMARK_USE_HOST_SDK "Build the plugin against the host's own headers when they are found" ON)
set(VAPOURSYNTH_INCLUDE_DIR "" CACHE PATH "Folder holding the host's VapourSynth4.h or VapourSynth.h")
set(LISSELMARK_PLUGIN_INSTALL_DIR "" CACHE STRING
    "Folder the plugin is installed into for the host; a relative one is under the install prefix")

# Where the plugin goes without a host to ask, under the install prefix.
set(LISSELMARK_DEFAULT_PLUGIN_DIR "lib/vapoursynth")

set(LISSELMARK_API3_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/hostapi/api3")
set(LISSELMARK_API4_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/hostapi/api4")

# The host's Python module, asked at most once: sets _lm_py_include and
# _lm_py_plugin_dir (empty when the interpreter has no such module).
function(_lm_ask_python)
  if(DEFINED _lm_py_asked)
    return()
  endif()
  set(_lm_py_asked ON PARENT_SCOPE)
  if(NOT Python3_EXECUTABLE)
    find_program(Python3_EXECUTABLE NAMES python3 DOC "Python interpreter whose vapoursynth module is asked")
  endif()
  set(_lm_py_include "" PARENT_SCOPE)
  set(_lm_py_plugin_dir "" PARENT_SCOPE)
  if(NOT Python3_EXECUTABLE)
    message(STATUS "Lisselmark: no python3 found to ask for the host; name one with -DPython3_EXECUTABLE=...")
    return()
  endif()
  execute_process(
    COMMAND "${Python3_EXECUTABLE}" -c
      "import vapoursynth as v\nfor f in ('get_include', 'get_plugin_dir'):\n    print(getattr(v, f)() if hasattr(v, f) else '')"
    OUTPUT_VARIABLE out RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(STATUS "Lisselmark: ${Python3_EXECUTABLE} has no vapoursynth module; "
                   "name the host's interpreter with -DPython3_EXECUTABLE=...")
    return()
  endif()
  # One line each, empty for a function the module lacks.
  string(REPLACE "\n" ";" lines "${out}")
  list(GET lines 0 include)
  list(GET lines 1 plugin_dir)
  set(_lm_py_include "${include}" PARENT_SCOPE)
  set(_lm_py_plugin_dir "${plugin_dir}" PARENT_SCOPE)
endfunction()

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VAPOURSYNTH_PC QUIET vapoursynth)
endif()

# The host's headers, from the first place that has them.
set(LISSELMARK_SDK_API3_DIR "")
set(LISSELMARK_SDK_API4_DIR "")
if(LISSELMARK_USE_HOST_SDK)
  if(VAPOURSYNTH_INCLUDE_DIR)
    set(_lm_header_dirs "${VAPOURSYNTH_INCLUDE_DIR}")
    set(_lm_header_source "VAPOURSYNTH_INCLUDE_DIR")
  elseif(VAPOURSYNTH_PC_FOUND)
    set(_lm_header_dirs ${VAPOURSYNTH_PC_INCLUDE_DIRS})
    set(_lm_header_source "pkg-config vapoursynth")
  else()
    _lm_ask_python()
    set(_lm_header_dirs "${_lm_py_include}")
    set(_lm_header_source "${Python3_EXECUTABLE}: vapoursynth.get_include()")
  endif()
  foreach(dir IN LISTS _lm_header_dirs)
    if(dir)
      get_filename_component(dir "${dir}" REALPATH)
    endif()
    if(dir AND NOT LISSELMARK_SDK_API3_DIR AND EXISTS "${dir}/VapourSynth.h")
      set(LISSELMARK_SDK_API3_DIR "${dir}")
    endif()
    if(dir AND NOT LISSELMARK_SDK_API4_DIR AND EXISTS "${dir}/VapourSynth4.h")
      set(LISSELMARK_SDK_API4_DIR "${dir}")
    endif()
  endforeach()
  if(VAPOURSYNTH_INCLUDE_DIR AND NOT LISSELMARK_SDK_API3_DIR AND NOT LISSELMARK_SDK_API4_DIR)
    message(FATAL_ERROR "VAPOURSYNTH_INCLUDE_DIR=${VAPOURSYNTH_INCLUDE_DIR} holds neither VapourSynth4.h nor VapourSynth.h")
  endif()
endif()
foreach(api 3 4)
  if(LISSELMARK_SDK_API${api}_DIR)
    set(LISSELMARK_PLUGIN_API${api}_INCLUDE_DIR "${LISSELMARK_SDK_API${api}_DIR}")
    set(_lm_api${api}_said "the host's (${LISSELMARK_SDK_API${api}_DIR}, from ${_lm_header_source})")
  else()
    set(LISSELMARK_PLUGIN_API${api}_INCLUDE_DIR "${LISSELMARK_API${api}_INCLUDE_DIR}")
    set(_lm_api${api}_said "ours")
  endif()
endforeach()
message(STATUS "Lisselmark: plugin headers: API 4 ${_lm_api4_said}; API 3 ${_lm_api3_said}")

# The host's plugin folder, from the first place that names one.
set(LISSELMARK_PLUGIN_DIR_FROM_HOST OFF)
if(LISSELMARK_PLUGIN_INSTALL_DIR)
  set(LISSELMARK_PLUGIN_DIR "${LISSELMARK_PLUGIN_INSTALL_DIR}")
  set(_lm_dir_source "LISSELMARK_PLUGIN_INSTALL_DIR")
else()
  if(VAPOURSYNTH_PC_FOUND)
    pkg_get_variable(_lm_pc_libdir vapoursynth libdir)
    pkg_get_variable(_lm_pc_prefix vapoursynth prefix)
  endif()
  if(_lm_pc_libdir)
    # Up to R73 the host reads <libdir>/vapoursynth.
    set(LISSELMARK_PLUGIN_DIR "${_lm_pc_libdir}/vapoursynth")
    set(_lm_dir_source "pkg-config vapoursynth, libdir")
  elseif(_lm_pc_prefix)
    # From R75 the module lies inside the host's Python package, whose
    # plugins/ folder is autoloaded.
    get_filename_component(_lm_pc_prefix "${_lm_pc_prefix}" REALPATH)
    set(LISSELMARK_PLUGIN_DIR "${_lm_pc_prefix}/plugins")
    set(_lm_dir_source "pkg-config vapoursynth without libdir, prefix")
  else()
    _lm_ask_python()
    if(_lm_py_plugin_dir)
      set(LISSELMARK_PLUGIN_DIR "${_lm_py_plugin_dir}")
      set(_lm_dir_source "${Python3_EXECUTABLE}: vapoursynth.get_plugin_dir()")
    endif()
  endif()
  if(LISSELMARK_PLUGIN_DIR)
    set(LISSELMARK_PLUGIN_DIR_FROM_HOST ON)
  else()
    set(LISSELMARK_PLUGIN_DIR "${LISSELMARK_DEFAULT_PLUGIN_DIR}")
    set(_lm_dir_source "no host naming one: the default under the install prefix")
  endif()
endif()
if(LISSELMARK_PLUGIN_DIR_FROM_HOST)
  set(_lm_dir_said "${LISSELMARK_PLUGIN_DIR} (from ${_lm_dir_source}; with --prefix DIR at install: DIR/${LISSELMARK_DEFAULT_PLUGIN_DIR})")
elseif(IS_ABSOLUTE "${LISSELMARK_PLUGIN_DIR}")
  set(_lm_dir_said "${LISSELMARK_PLUGIN_DIR} (from ${_lm_dir_source})")
else()
  set(_lm_dir_said "<prefix>/${LISSELMARK_PLUGIN_DIR} (from ${_lm_dir_source})")
endif()
message(STATUS "Lisselmark: plugin folder: ${_lm_dir_said}")
