# The Debian package: `cpack -G DEB` in a build tree makes a .deb that installs
# /usr/bin/quenvar-cli and depends on the Qt 5 libraries the binary links.
set(QUENVAR_PACKAGE_MAINTAINER "quenvar-cli developers <quenvar-cli@example.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME quenvar-cli)
set(CPACK_PACKAGE_VENDOR "quenvar-cli developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUENVAR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps works out the library packages, as debhelper would.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
