# The Debian package: `cpack -G DEB` in a build tree makes a .deb that installs
# /usr/bin/quenvar-cli, its manual page and its changelog, and depends on the Qt 5
# libraries the binary links.
set(QUENVAR_PACKAGE_MAINTAINER "quenvar-cli developers <quenvar-cli@example.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

# The changelog of a native package: one entry for this version, dated as the
# release (see releasetime.cmake), compressed as Debian wants it.
include(${CMAKE_CURRENT_LIST_DIR}/releasetime.cmake)
quenvar_release_time(changelog_date "@WEEKDAY@, %d @MONTH@ %Y %H:%M:%S +0000")
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog)
string(CONCAT changelog_text
    "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n"
    "\n"
    "  * Release ${PROJECT_VERSION}.\n"
    "\n"
    " -- ${QUENVAR_PACKAGE_MAINTAINER}  ${changelog_date}\n")
# Rewritten only when the text changes, so an unchanged tree compresses nothing.
file(GENERATE OUTPUT ${changelog} CONTENT "${changelog_text}")
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${GZIP_EXECUTABLE} -9nkf ${changelog}
    DEPENDS ${changelog}
    VERBATIM)
add_custom_target(quenvar_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME quenvar-cli)
set(CPACK_PACKAGE_VENDOR "quenvar-cli developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description; CPack puts the summary above it and indents it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "quenvar-cli reads and changes the custom fields that the local Quenvar Agent\n"
    "keeps for its device: device and role fields, documentation fields of\n"
    "templates and documents, device tags, unmanaged devices and the device's\n"
    "assigned user. Each run handles one command: it parses its arguments (and,\n"
    "on request, piped standard input in a chosen codec), talks to the agent over\n"
    "its local socket, prints one result and exits with 0 or 1.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENVAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps works out the library packages, as debhelper would.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
