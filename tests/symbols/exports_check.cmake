# lm_check_exports(<names> <failures>): appends a failure to the caller's
# list named <failures> unless <names>, what a library exports, are the
# entry points in ENTRY_POINTS and nothing else.
function(lm_check_exports lm_names lm_failures_var)
  set(exported ${lm_names})
  list(SORT exported)
  set(expected ${ENTRY_POINTS})
  list(SORT expected)
  if(NOT exported STREQUAL expected)
    list(JOIN exported ", " exported_text)
    list(JOIN expected ", " expected_text)
    set(${lm_failures_var} ${${lm_failures_var}}
        "the library exports [${exported_text}], not just [${expected_text}]" PARENT_SCOPE)
  endif()
endfunction()
