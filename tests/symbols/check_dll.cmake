# Checks, with objdump -p, that the Windows plugin DLL exports its hosts'
# entry points and nothing else, and imports from system DLLs only (the
# compiler's runtimes are linked in, so a machine without them loads it);
# and, with its imports and symbol table (objdump -t), that it neither
# imports nor holds the C runtime's exp, sin or cos.
#
# -DOBJDUMP=<objdump> -DLIBRARY=<plugin.dll> -DENTRY_POINTS=<a;b>

execute_process(COMMAND "${OBJDUMP}" -p "${LIBRARY}" OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${headers}")

include("${CMAKE_CURRENT_LIST_DIR}/exports_check.cmake")
set(failures "")
set(exported "")
set(in_names OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "DLL Name: (.+)$")
    set(dll "${CMAKE_MATCH_1}")
    string(TOLOWER "${dll}" lower)
    # The Windows API and its C runtime; never the compiler's own DLLs.
    if(NOT lower MATCHES "^(kernel32|msvcrt|user32|advapi32|ntdll|ucrtbase|api-ms-win-.*)\\.dll$")
      list(APPEND failures "imports from ${dll}, which is not a system DLL")
    endif()
  elseif(line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([^ ]+)$")
    lm_check_not_platform_math("${CMAKE_MATCH_1}" failures)
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names ON)
  elseif(in_names AND line MATCHES "^[ \t]+\\[ *[0-9]+\\] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names OFF)
  endif()
endforeach()

lm_check_exports("${exported}" failures)

execute_process(COMMAND "${OBJDUMP}" -t "${LIBRARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump -t failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" symbol_lines "${symbols}")
foreach(line IN LISTS symbol_lines)
  if(line MATCHES "\\) 0x[0-9a-f]+ ([^ ]+)$")
    lm_check_not_platform_math("${CMAKE_MATCH_1}" failures)
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${LIBRARY}:\n  ${text}")
endif()
