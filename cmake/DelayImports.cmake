# Windows libraries that the programs load on first use instead of at start. Under Wine the print
# spooler's library asks the printing system for its printers as it loads, a fifth of a second
# before the first window can show, and the common dialogs pull in more; a picture opened from
# the command line needs neither until the user prints or opens a dialog.
#
# tavis_delay_import(target dll lib function...): links target against a delay-import library
# for dll made from the functions listed (each as name@bytes of arguments: the 32-bit build
# needs the decorated names). The ordinary import library lib follows it, so a function not
# listed here still links, only loaded at start again: add it to the list.
function(tavis_delay_import target dll lib)
  set(def "${CMAKE_BINARY_DIR}/delayimp/${lib}.def")
  set(out "${CMAKE_BINARY_DIR}/delayimp/lib${lib}_delay.a")
  set(lines "LIBRARY ${dll}\nEXPORTS\n")
  foreach(f IN LISTS ARGN)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
      string(APPEND lines "${f}\n")
    else()
      string(REGEX REPLACE "@[0-9]+$" "" f "${f}")
      string(APPEND lines "${f}\n")
    endif()
  endforeach()
  file(WRITE "${def}" "${lines}")
  set(dlltool "/usr/bin/${TOOLCHAIN_PREFIX}-dlltool")
  set(kill "")
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(kill --kill-at)
  endif()
  add_custom_command(OUTPUT "${out}"
    COMMAND "${dlltool}" --input-def "${def}" --output-delaylib "${out}" --dllname "${dll}" ${kill}
    DEPENDS "${def}" VERBATIM)
  add_custom_target(${lib}_delay DEPENDS "${out}")
  add_dependencies(${target} ${lib}_delay)
  target_link_libraries(${target} PUBLIC "${out}" delayimp ${lib})
endfunction()
