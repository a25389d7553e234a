# Chooses the host-interface headers.
#
# With an installed host SDK (pkg-config 'vapoursynth', or
# -DVAPOURSYNTH_INCLUDE_DIR=...), everything compiles against the host's own
# VapourSynth.h and the plugin can be installed into the host's plugin folder.
# Otherwise the project's own declaration under hostapi/api3 is used; such a
# build serves only the built-in host and is never installed.

set(VAPOURSYNTH_INCLUDE_DIR "" CACHE PATH "Folder holding the host's VapourSynth.h")

set(LISSELMARK_VS_PLUGIN_DIR "${CMAKE_INSTALL_FULL_LIBDIR}/vapoursynth")
if(NOT VAPOURSYNTH_INCLUDE_DIR)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(VAPOURSYNTH_PC QUIET vapoursynth)
    if(VAPOURSYNTH_PC_FOUND)
      foreach(dir IN LISTS VAPOURSYNTH_PC_INCLUDE_DIRS)
        if(NOT LISSELMARK_REAL_API3_DIR AND EXISTS "${dir}/VapourSynth.h")
          set(LISSELMARK_REAL_API3_DIR "${dir}")
        endif()
        if(NOT LISSELMARK_REAL_API4_DIR AND EXISTS "${dir}/VapourSynth4.h")
          set(LISSELMARK_REAL_API4_DIR "${dir}")
        endif()
      endforeach()
      pkg_get_variable(VAPOURSYNTH_PC_LIBDIR vapoursynth libdir)
      if(VAPOURSYNTH_PC_LIBDIR)
        set(LISSELMARK_VS_PLUGIN_DIR "${VAPOURSYNTH_PC_LIBDIR}/vapoursynth")
      endif()
    endif()
  endif()
else()
  if(EXISTS "${VAPOURSYNTH_INCLUDE_DIR}/VapourSynth.h")
    set(LISSELMARK_REAL_API3_DIR "${VAPOURSYNTH_INCLUDE_DIR}")
  endif()
  if(EXISTS "${VAPOURSYNTH_INCLUDE_DIR}/VapourSynth4.h")
    set(LISSELMARK_REAL_API4_DIR "${VAPOURSYNTH_INCLUDE_DIR}")
  endif()
  if(NOT LISSELMARK_REAL_API3_DIR AND NOT LISSELMARK_REAL_API4_DIR)
    message(FATAL_ERROR "VAPOURSYNTH_INCLUDE_DIR=${VAPOURSYNTH_INCLUDE_DIR} holds neither VapourSynth.h nor VapourSynth4.h")
  endif()
endif()

# A current host's SDK may come only with its Python module.
if(NOT LISSELMARK_REAL_API4_DIR AND NOT VAPOURSYNTH_INCLUDE_DIR)
  find_program(LISSELMARK_PYTHON3 NAMES python3)
  if(LISSELMARK_PYTHON3)
    execute_process(COMMAND "${LISSELMARK_PYTHON3}" -c "import vapoursynth; print(vapoursynth.get_include())"
                    OUTPUT_VARIABLE _vs_py_include OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _vs_py_result ERROR_QUIET)
    if(_vs_py_result EQUAL 0 AND EXISTS "${_vs_py_include}/VapourSynth4.h")
      set(LISSELMARK_REAL_API4_DIR "${_vs_py_include}")
    endif()
  endif()
endif()

# Each interface takes the host's header where it is present, ours otherwise.
if(LISSELMARK_REAL_API3_DIR)
  set(LISSELMARK_API3_INCLUDE_DIR "${LISSELMARK_REAL_API3_DIR}")
else()
  set(LISSELMARK_API3_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/hostapi/api3")
endif()
if(LISSELMARK_REAL_API4_DIR)
  set(LISSELMARK_API4_INCLUDE_DIR "${LISSELMARK_REAL_API4_DIR}")
else()
  set(LISSELMARK_API4_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/hostapi/api4")
endif()

if(LISSELMARK_REAL_API3_DIR OR LISSELMARK_REAL_API4_DIR)
  # An installed plugin carries only the entry points whose real header was
  # found: a host must never be handed a table laid out by our declaration.
  set(LISSELMARK_INSTALLABLE ON)
  if(LISSELMARK_REAL_API3_DIR)
    set(LISSELMARK_ENTRY_API3 ON)
  else()
    set(LISSELMARK_ENTRY_API3 OFF)
  endif()
  if(LISSELMARK_REAL_API4_DIR)
    set(LISSELMARK_ENTRY_API4 ON)
  else()
    set(LISSELMARK_ENTRY_API4 OFF)
  endif()
  message(STATUS "Lisselmark: host SDK headers: API 3 '${LISSELMARK_REAL_API3_DIR}', "
                 "API 4 '${LISSELMARK_REAL_API4_DIR}'; plugin installs into ${LISSELMARK_VS_PLUGIN_DIR}")
else()
  set(LISSELMARK_INSTALLABLE OFF)
  set(LISSELMARK_ENTRY_API3 ON)
  set(LISSELMARK_ENTRY_API4 ON)
  message(STATUS "Lisselmark: no host SDK found; this plugin library is for the built-in "
                 "host only and the install target is off")
endif()
