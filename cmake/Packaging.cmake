# What `cmake --install` and `cpack -G DEB` deliver: the programs, the node
# script and its settings, their manual pages, the set-up guide with the
# example tree, the copyright file and the Debian changelog, laid out as
# Debian wants.
# A Windows build delivers a zip instead.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackaging.cmake)
  return()
endif()
include(GNUInstallDirs)

set(GRELDOCK_PROGRAMS greldock greldock-check)
# greldock-door goes into the package with its manual page, never before it:
# a sysop gets no program that man cannot explain.
set(GRELDOCK_SHIPS_DOOR OFF)
if(TARGET greldock-door AND EXISTS ${PROJECT_SOURCE_DIR}/docs/greldock-door.1)
  set(GRELDOCK_SHIPS_DOOR ON)
  list(APPEND GRELDOCK_PROGRAMS greldock-door)
endif()
install(TARGETS ${GRELDOCK_PROGRAMS})
# The node script runs the door, so it ships with it.
if(GRELDOCK_SHIPS_DOOR)
  install(PROGRAMS packaging/greldock-node TYPE BIN)
  list(APPEND GRELDOCK_PROGRAMS greldock-node)
  # The settings live in /etc when the programs are in /usr, else in etc
  # below the prefix; worked out at install time, since `cmake --install
  # --prefix` names the prefix only then.
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"/usr$\")
      string(REGEX REPLACE \"/usr$\" \"/etc\" greldock_etc \"\${CMAKE_INSTALL_PREFIX}\")
    else()
      set(greldock_etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/node.conf\"
         DESTINATION \"\${greldock_etc}/greldock\"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)")
  # dpkg keeps a sysop's changes to the settings across upgrades.
  file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "/etc/greldock/node.conf\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
endif()

# Debian ships manual pages and changelogs compressed with gzip -9n: best
# compression, and no file name or time stamp, so the same text always gives
# the same bytes.
find_program(GRELDOCK_GZIP gzip REQUIRED)
set(GRELDOCK_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)
set(GRELDOCK_COMPRESSED_FILES)
function(greldock_gzip source name)
  set(copy ${GRELDOCK_PACKAGING_DIR}/${name})
  add_custom_command(OUTPUT ${copy}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                     COMMAND ${GRELDOCK_GZIP} -9nf ${copy}
                     DEPENDS ${source}
                     COMMENT "Compressing ${name}"
                     VERBATIM)
  set(GRELDOCK_COMPRESSED_FILES ${GRELDOCK_COMPRESSED_FILES} ${copy}.gz PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${GRELDOCK_PACKAGING_DIR})
set(GRELDOCK_MAN_PAGES)
foreach(program IN LISTS GRELDOCK_PROGRAMS)
  # A program whose page is still being written installs without one.
  if(EXISTS ${PROJECT_SOURCE_DIR}/docs/${program}.1)
    greldock_gzip(${PROJECT_SOURCE_DIR}/docs/${program}.1 ${program}.1)
    list(APPEND GRELDOCK_MAN_PAGES ${GRELDOCK_PACKAGING_DIR}/${program}.1.gz)
  endif()
endforeach()
greldock_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian changelog.Debian)
add_custom_target(greldock_packaging_files ALL DEPENDS ${GRELDOCK_COMPRESSED_FILES})

install(FILES ${GRELDOCK_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${GRELDOCK_PACKAGING_DIR}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guide a sysop follows, and the example tree it copies onto the board.
install(FILES docs/bbs-setup.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY example/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/example)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME greldock)

set(CPACK_PACKAGE_NAME greldock)
set(CPACK_PACKAGE_VENDOR "GRELDOCK maintainers")
set(CPACK_PACKAGE_CONTACT "GRELDOCK maintainers <maintainers@users.noreply.c-seed-14bb8901.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The Debian revision: raise it for a new package of the same program version,
# with a new entry in packaging/changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reports unvalidated BBS callers to the sysop")
set(CPACK_PACKAGE_DESCRIPTION
    "GRELDOCK is a small bulletin-board utility that the BBS runs once per call.
For a caller who has not been validated yet it writes a notice about that
caller into the sysop's notice file and gives the caller a copy of a message
template as the caller's own display file; for any other caller it leaves the
notice file empty. It reads the classic TRIBBS.SYS drop file and maps DOS
drives and paths onto Linux directories.
.
greldock-check does the same run without writing anything and explains how it
would end and why.")
if(GRELDOCK_SHIPS_DOOR)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
.
greldock-door converts a DOOR.SYS, DOOR32.SYS or LF-ended TRIBBS.SYS drop
file into the classic form, runs greldock, and tells the BBS by its exit
status how the run ended. greldock-node runs it for one node of a board with
the settings of /etc/greldock/node.conf. The set-up guide, with a section per
BBS package, and the example tree are in /usr/share/doc/greldock.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A program linked dynamically still gets the dependencies it needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
