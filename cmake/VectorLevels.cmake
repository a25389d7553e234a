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

# A level's kernel table falls through to the level below it for what it
# does not have of its own (AVX-512 to AVX2, every level to scalar), so the
# kernels of the levels below a built level are compiled too, even where the
# level itself is skipped: a build without the AVX2 level still gives the
# AVX-512 level AVX2's kernels where it has none of its own.
set(LISSELMARK_KERNEL_LEVELS ${LISSELMARK_LEVELS})
if("avx512" IN_LIST LISSELMARK_LEVELS AND NOT "avx2" IN_LIST LISSELMARK_LEVELS)
  list(APPEND LISSELMARK_KERNEL_LEVELS avx2)
endif()

# LISSELMARK_BUILT_<LEVEL> tells the level choice which levels the filter
# may run at; LISSELMARK_KERNELS_<LEVEL> which levels' kernel tables exist.
foreach(level avx2 avx512 neon)
  string(TOUPPER ${level} _upper)
  if(level IN_LIST LISSELMARK_LEVELS)
    add_compile_definitions(LISSELMARK_BUILT_${_upper}=1)
  else()
    add_compile_definitions(LISSELMARK_BUILT_${_upper}=0)
  endif()
  if(level IN_LIST LISSELMARK_KERNEL_LEVELS)
    add_compile_definitions(LISSELMARK_KERNELS_${_upper}=1)
  else()
    add_compile_definitions(LISSELMARK_KERNELS_${_upper}=0)
  endif()
endforeach()

# lisselmark_add_level_sources(<target> SOURCES <source>... [LEVELS <level>...]
#                              [TABLES <folder>]):
# compiles the sources once per level, with that level's flags, LISSELMARK_LEVEL
# set to its name (the namespace the sources define their kernels in) and
# LISSELMARK_LEVEL_<LEVEL> defined, and adds the objects to <target>. LEVELS
# (default: every vector level whose kernels are compiled) may name scalar,
# built with baseline flags, and levels this build does not compile, which
# are passed over. TABLES: <folder>/<level>.cpp, the table of what a level
# has of its own, is compiled for that level alone, for scalar and every
# vector level whose kernels are compiled.
function(lisselmark_add_level_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TABLES" "SOURCES;LEVELS")
  if(NOT arg_LEVELS)
    set(arg_LEVELS ${LISSELMARK_KERNEL_LEVELS})
  endif()
  foreach(level scalar ${LISSELMARK_KERNEL_LEVELS})
    set(sources "")
    if(level IN_LIST arg_LEVELS)
      list(APPEND sources ${arg_SOURCES})
    endif()
    if(arg_TABLES)
      list(APPEND sources "${arg_TABLES}/${level}.cpp")
    endif()
    if(NOT sources)
      continue()
    endif()
    string(TOUPPER ${level} upper)
    set(objects ${target}_${level})
    if(TARGET ${objects})
      target_sources(${objects} PRIVATE ${sources})
      continue()
    endif()
    add_library(${objects} OBJECT ${sources})
    target_include_directories(${objects} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${objects} PRIVATE LISSELMARK_LEVEL=${level} LISSELMARK_LEVEL_${upper}=1)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
    if(NOT level STREQUAL "scalar")
      target_compile_options(${objects} PRIVATE ${LISSELMARK_LEVEL_FLAGS_${level}})
      # For the symbol check in tests/symbols.
      set_property(GLOBAL APPEND PROPERTY LISSELMARK_LEVEL_OBJECT_LIBRARIES ${objects})
    endif()
  endforeach()
endfunction()
