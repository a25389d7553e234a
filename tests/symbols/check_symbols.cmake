# Checks, with nm:
# - the plugin library exports its hosts' entry points and nothing else;
# - it takes no exp, sin or cos from the C library (the weights use the
#   filter's own correctly rounded ones, the same on every platform);
# - every object compiled for a vector level defines no function that other
#   objects could share except in that level's own namespace. An inline
#   function of a shared header compiled with AVX-512 instructions would be
#   a weak symbol the linker may pick for baseline callers too, so that a
#   processor without AVX-512 would run it. Such symbols must not exist.
#
# -DNM=<nm> -DLIBRARY=<plugin> -DENTRY_POINTS=<a;b> -DLEVEL_OBJECTS=<level=o1|o2,level=o3>

set(failures "")

execute_process(COMMAND "${NM}" -D --defined-only -P "${LIBRARY}" OUTPUT_VARIABLE exported RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" exported_lines "${exported}")
set(exported_names "")
foreach(line IN LISTS exported_lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX MATCH "^[^ ]+" name "${line}")
  list(APPEND exported_names "${name}")
endforeach()
include("${CMAKE_CURRENT_LIST_DIR}/exports_check.cmake")
lm_check_exports("${exported_names}" failures)

execute_process(COMMAND "${NM}" -D --undefined-only -P "${LIBRARY}" OUTPUT_VARIABLE imported RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" imported_lines "${imported}")
foreach(line IN LISTS imported_lines)
  string(REGEX MATCH "^[^ @]+" name "${line}")
  lm_check_not_platform_math("${name}" failures)
endforeach()

string(REPLACE "," ";" groups "${LEVEL_OBJECTS}")
foreach(group IN LISTS groups)
  string(REGEX MATCH "^[^=]+" level "${group}")
  string(REGEX REPLACE "^[^=]+=" "" objects "${group}")
  string(REPLACE "|" ";" objects "${objects}")
  foreach(object IN LISTS objects)
    execute_process(COMMAND "${NM}" -C --defined-only "${object}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "nm failed on ${object}")
    endif()
    string(REPLACE "\n" ";" lines "${symbols}")
    foreach(line IN LISTS lines)
      # "<address> <type> <name>"; lower-case types are local to the object.
      if(NOT line MATCHES "^[0-9a-f]+ ([A-Za-z]) (.*)$")
        continue()
      endif()
      set(type "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      # Only code can hold a level's instructions: global (T) and weak (W)
      # functions and indirect ones (i); data (B, D, R, V: the sanitizers'
      # markers, exception personality references) cannot.
      if(NOT type MATCHES "^[TWi]$")
        continue()
      endif()
      # In the level's namespace, or an instantiation for one of its types.
      string(FIND "${name}" "lisselmark::${level}::" own)
      if(own EQUAL -1)
        get_filename_component(file "${object}" NAME)
        list(APPEND failures "${level} object ${file} defines shared symbol '${name}' (${type})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "symbol check failed:\n  ${text}")
endif()
message(STATUS "symbols: the library exports ${exported_names}; the level objects share nothing")
