# What a Windows build delivers: one zip (`cpack -G ZIP`, the default here)
# that unpacks into the folder GRELDOCK, which the guide names, with the three
# programs, the node batch file, the README, the LICENSE, the set-up guide, the
# example tree and the manual pages as plain text, since Windows has no man.
# Every text file in it ends its lines in CR LF. The pages are rendered on the
# build host by groff (Debian's groff-base).
find_program(GRELDOCK_GROFF groff REQUIRED)

set(GRELDOCK_PROGRAMS greldock greldock-check greldock-door)
set(GRELDOCK_ZIP_FOLDER GRELDOCK)
install(TARGETS ${GRELDOCK_PROGRAMS} RUNTIME DESTINATION ${GRELDOCK_ZIP_FOLDER})

set(GRELDOCK_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${GRELDOCK_PACKAGING_DIR})
set(GRELDOCK_TEXT_PAGES)
foreach(program IN LISTS GRELDOCK_PROGRAMS)
  set(page ${GRELDOCK_PACKAGING_DIR}/${program}.txt)
  # ASCII without overstrikes or colours, 78 columns, and CR LF line ends, so
  # that every Windows editor shows the page as it is.
  add_custom_command(OUTPUT ${page}
                     COMMAND ${CMAKE_COMMAND} -DGROFF=${GRELDOCK_GROFF}
                             -DPAGE=${PROJECT_SOURCE_DIR}/docs/${program}.1 -DTEXT=${page}
                             -P ${PROJECT_SOURCE_DIR}/cmake/render_page.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/${program}.1
                             ${PROJECT_SOURCE_DIR}/cmake/render_page.cmake
                     COMMENT "Rendering the manual page of ${program} as text"
                     VERBATIM)
  list(APPEND GRELDOCK_TEXT_PAGES ${page})
endforeach()
# The other text files, with CR LF line ends.
set(GRELDOCK_TEXT_FILES)
foreach(source IN ITEMS README.md LICENSE docs/bbs-setup.md packaging/GRELDOCK-NODE.CMD)
  get_filename_component(name ${source} NAME)
  set(copy ${GRELDOCK_PACKAGING_DIR}/${name})
  add_custom_command(OUTPUT ${copy}
                     COMMAND ${CMAKE_COMMAND} -DFROM=${PROJECT_SOURCE_DIR}/${source} -DTO=${copy}
                             -P ${PROJECT_SOURCE_DIR}/cmake/crlf_copy.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/${source}
                             ${PROJECT_SOURCE_DIR}/cmake/crlf_copy.cmake
                     COMMENT "Copying ${name} with CR LF line ends"
                     VERBATIM)
  list(APPEND GRELDOCK_TEXT_FILES ${copy})
endforeach()
add_custom_target(greldock_packaging_files ALL DEPENDS ${GRELDOCK_TEXT_PAGES}
                                                       ${GRELDOCK_TEXT_FILES})

install(FILES ${GRELDOCK_TEXT_PAGES} ${GRELDOCK_TEXT_FILES} DESTINATION ${GRELDOCK_ZIP_FOLDER})
# The example tree's files end in CR LF already, as greldock reads them.
install(DIRECTORY example/ DESTINATION ${GRELDOCK_ZIP_FOLDER}/example)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME greldock)
set(CPACK_PACKAGE_VENDOR "GRELDOCK maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME greldock-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reports unvalidated BBS callers to the sysop")
# The zip unpacks into GRELDOCK, not a folder of the zip's own name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
