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

# The C library's exp, sin and cos in any of their forms (float, long
# double, sincos, the finite-math entry points): the plugin must not call
# them, so that its weights do not depend on the platform.
function(lm_check_not_platform_math lm_name lm_failures_var)
  if(lm_name MATCHES "^(__)?(exp|exp2|expm1|sin|cos|sincos)(f|l)?(_finite)?$")
    set(${lm_failures_var} ${${lm_failures_var}} "takes ${lm_name} from the C library" PARENT_SCOPE)
  endif()
endfunction()
