# Sets variable to text with roff's hyphens and backslashes escaped, for a
# path named in the manual page.
function(tarnwick_roff_escape variable text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# Compresses source into output (NAME.gz) as Debian installs manual pages
# and changelogs: without a name or time stamp in the header, so that the
# same sources give the same bytes.
find_program(TARNWICK_GZIP gzip REQUIRED)
function(tarnwick_gzip source output)
  string(REGEX REPLACE "\\.gz$" "" uncompressed ${output})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${uncompressed}
    COMMAND ${TARNWICK_GZIP} -9nf ${uncompressed}
    DEPENDS ${source}
    VERBATIM)
endfunction()
