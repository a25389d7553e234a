# Checks every compile command of the build (compile_commands.json): the last
# -ffp-contract option is "off", and nothing turns on arithmetic that rounds
# differently. A target or source option given after the project-wide one
# would otherwise undo it without the compile-time guard noticing.
#   cmake -DCOMMANDS=<build>/compile_commands.json -P exact_compile_flags.cmake
file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(failures 0)
foreach(i RANGE ${last})
  string(JSON command GET "${json}" ${i} command)
  string(JSON source GET "${json}" ${i} file)
  string(REGEX MATCHALL "-ffp-contract=[a-z-]+" contract "${command}")
  list(POP_BACK contract effective)
  if(NOT effective STREQUAL "-ffp-contract=off")
    message(SEND_ERROR "${source}: compiled with '${effective}' in effect, not -ffp-contract=off")
    math(EXPR failures "${failures} + 1")
  endif()
  if(command MATCHES "(^| )(-ffast-math|-Ofast|-funsafe-math-optimizations|-fassociative-math|-freciprocal-math)( |$)")
    message(SEND_ERROR "${source}: compiled with ${CMAKE_MATCH_2}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "${count} compile commands, each with -ffp-contract=off in effect")
endif()
