# Run by `cmake --install`: writes the desktop entry with the program's path under the prefix of
# this install (--prefix may differ from the one configured) and installs it. Set before:
# VANTREL_DESKTOP_IN (the template), VANTREL_DESKTOP_OUT (a file in the build tree),
# VANTREL_BINDIR and VANTREL_APPLICATIONS_DIR (install folders, relative to the prefix or absolute).

foreach(v BINDIR APPLICATIONS_DIR)
  if(IS_ABSOLUTE "${VANTREL_${v}}")
    set(${v} "${VANTREL_${v}}")
  else()
    set(${v} "${CMAKE_INSTALL_PREFIX}/${VANTREL_${v}}")
  endif()
endforeach()
set(program "${BINDIR}/vantrel")
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "the install prefix \"${CMAKE_INSTALL_PREFIX}\" has a control character, "
                      "which a desktop entry cannot hold")
endif()

# A value of the entry escapes backslashes; Exec also quotes an argument with a reserved
# character (escaping ", `, $ and \ inside the quotes) and doubles % (field codes).
set(value "${program}")
string(REPLACE "\\" "\\\\" value "${value}")
set(VANTREL_DESKTOP_TRYEXEC "${value}")
set(arg "${program}")
if(arg MATCHES "[] \"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" arg "${arg}")
  string(REPLACE "\"" "\\\"" arg "${arg}")
  string(REPLACE "`" "\\`" arg "${arg}")
  string(REPLACE "$" "\\$" arg "${arg}")
  set(arg "\"${arg}\"")
endif()
string(REPLACE "\\" "\\\\" arg "${arg}")
string(REPLACE "%" "%%" arg "${arg}")
set(VANTREL_DESKTOP_EXEC "${arg}")

configure_file("${VANTREL_DESKTOP_IN}" "${VANTREL_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${APPLICATIONS_DIR}" TYPE FILE FILES "${VANTREL_DESKTOP_OUT}"
     RENAME vantrel.desktop)
