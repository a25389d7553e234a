# The vector levels the kernels are compiled for, beside the scalar path,
# which is always built and is the reference. Each kernel source is compiled
# once per level, with that level's flags alone; everything else stays
# baseline code, and the level is chosen once per filter at run time.

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(_lisselmark_candidate_levels avx2 avx512)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  set(_lisselmark_candidate_levels neon)
else()
  set(_lisselmark_candidate_levels "")
endif()

set(LISSELMARK_SKIP_LEVELS "" CACHE STRING
    "Vector levels to leave out of the build (a list of avx2, avx512, neon)")

set(LISSELMARK_LEVELS "")
# A level whose vector layer is not written yet is left out as well.
foreach(level IN LISTS _lisselmark_candidate_levels)
  if(NOT level IN_LIST LISSELMARK_SKIP_LEVELS AND EXISTS "${PROJECT_SOURCE_DIR}/platform/vector_${level}.h")
    list(APPEND LISSELMARK_LEVELS ${level})
  endif()
endforeach()

# What each level's kernels are compiled with (aarch64 has Advanced SIMD
# without flags).
set(LISSELMARK_LEVEL_FLAGS_avx2 -mavx2 -mfma)
set(LISSELMARK_LEVEL_FLAGS_avx512 -mavx2 -mfma -mavx512f -mavx512bw -mavx512dq -mavx512vl)
set(LISSELMARK_LEVEL_FLAGS_neon "")

# LISSELMARK_BUILT_<LEVEL> tells the level choice which kernels exist.
foreach(level avx2 avx512 neon)
  string(TOUPPER ${level} _upper)
  if(level IN_LIST LISSELMARK_LEVELS)
    add_compile_definitions(LISSELMARK_BUILT_${_upper}=1)
  else()
    add_compile_definitions(LISSELMARK_BUILT_${_upper}=0)
  endif()
endforeach()

# lisselmark_add_level_sources(<target> SOURCES <source>...): compiles the
# sources once per built level, with that level's flags, LISSELMARK_LEVEL set
# to its name (the namespace the sources define their kernels in) and
# LISSELMARK_LEVEL_<LEVEL> defined, and adds the objects to <target>.
function(lisselmark_add_level_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES")
  foreach(level IN LISTS LISSELMARK_LEVELS)
    string(TOUPPER ${level} upper)
    set(objects ${target}_${level})
    if(TARGET ${objects})
      target_sources(${objects} PRIVATE ${arg_SOURCES})
      continue()
    endif()
    add_library(${objects} OBJECT ${arg_SOURCES})
    target_include_directories(${objects} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${objects} PRIVATE LISSELMARK_LEVEL=${level} LISSELMARK_LEVEL_${upper}=1)
    target_compile_options(${objects} PRIVATE ${LISSELMARK_LEVEL_FLAGS_${level}})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
    # For the symbol check in tests/symbols.
    set_property(GLOBAL APPEND PROPERTY LISSELMARK_LEVEL_OBJECT_LIBRARIES ${objects})
  endforeach()
endfunction()
