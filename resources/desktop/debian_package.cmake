# Run by cpack -G DEB once the files are installed in its staging tree and
# before they are packed: what a Debian package holds beyond a plain install.
# The binaries stripped as Debian strips them (the build keeps its symbols),
# the manual pages gzipped without name or time (the same bytes on every
# build), the copyright notice and a changelog in the package's documentation,
# and the libraries the package needs. Those are worked out here and not by
# cpack, which would add ldconfig scripts for any library under /usr/lib:
# ours are private (found through the program's run path), and a package with
# a postrm script stays in dpkg's records after apt-get remove.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(name ${CPACK_PACKAGE_NAME})

function(debGzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

file(GLOB pages "${root}/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  debGzip("${page}")
endforeach()

set(doc "${root}/share/doc/${name}")
file(COPY "${CPACK_VELTRIX_COPYRIGHT}" DESTINATION "${doc}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog" "${name} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Version ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
debGzip("${doc}/changelog")

set(private "${root}/${CPACK_VELTRIX_PRIVATE_DIR}")
set(program "${private}/${CPACK_VELTRIX_PROGRAM}")
file(GLOB libraries "${private}/*.so")
foreach(elf IN LISTS program libraries)
  set(args --remove-section=.comment --remove-section=.note)
  if(NOT elf STREQUAL program)
    list(APPEND args --strip-unneeded)
  endif()
  execute_process(COMMAND "${CPACK_VELTRIX_STRIP}" ${args} "${elf}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CPACK_VELTRIX_STRIP} ${elf} failed")
  endif()
endforeach()

find_program(shlibdeps dpkg-shlibdeps)
if(NOT shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is needed to find the libraries the package depends on")
endif()
# dpkg-shlibdeps wants to run in a Debian source tree.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${shlibdeps}" -O "-l${private}" "${program}" ${libraries}
  WORKING_DIRECTORY "${work}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${work}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${err}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
