# What a Windows build delivers: one zip (`cpack -G ZIP`, the default here)
# with the three programs, the README, the LICENSE and the manual pages as
# plain text, since Windows has no man. The pages are rendered on the build
# host by groff (Debian's groff-base).
find_program(GRELDOCK_GROFF groff REQUIRED)

set(GRELDOCK_PROGRAMS greldock greldock-check greldock-door)
install(TARGETS ${GRELDOCK_PROGRAMS} RUNTIME DESTINATION .)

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
add_custom_target(greldock_packaging_files ALL DEPENDS ${GRELDOCK_TEXT_PAGES})

install(FILES ${GRELDOCK_TEXT_PAGES} README.md LICENSE DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME greldock)
set(CPACK_PACKAGE_VENDOR "GRELDOCK maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME greldock-${PROJECT_VERSION}-windows-x64)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reports unvalidated BBS callers to the sysop")
# The zip unpacks into a folder of its own name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
