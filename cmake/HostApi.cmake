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
        if(EXISTS "${dir}/VapourSynth.h")
          set(LISSELMARK_REAL_API3_DIR "${dir}")
          break()
        endif()
      endforeach()
      pkg_get_variable(VAPOURSYNTH_PC_LIBDIR vapoursynth libdir)
      if(VAPOURSYNTH_PC_LIBDIR)
        set(LISSELMARK_VS_PLUGIN_DIR "${VAPOURSYNTH_PC_LIBDIR}/vapoursynth")
      endif()
    endif()
  endif()
elseif(EXISTS "${VAPOURSYNTH_INCLUDE_DIR}/VapourSynth.h")
  set(LISSELMARK_REAL_API3_DIR "${VAPOURSYNTH_INCLUDE_DIR}")
else()
  message(FATAL_ERROR "VAPOURSYNTH_INCLUDE_DIR=${VAPOURSYNTH_INCLUDE_DIR} holds no VapourSynth.h")
endif()

if(LISSELMARK_REAL_API3_DIR)
  set(LISSELMARK_API3_INCLUDE_DIR "${LISSELMARK_REAL_API3_DIR}")
  set(LISSELMARK_INSTALLABLE ON)
  message(STATUS "Lisselmark: building against the host SDK in ${LISSELMARK_REAL_API3_DIR}; "
                 "plugin installs into ${LISSELMARK_VS_PLUGIN_DIR}")
else()
  set(LISSELMARK_API3_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/hostapi/api3")
  set(LISSELMARK_INSTALLABLE OFF)
  message(STATUS "Lisselmark: no host SDK found; this plugin library is for the built-in "
                 "host only and the install target is off")
endif()
