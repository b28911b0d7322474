# The Debian package gatesim_VERSION_ARCH.deb, written by `cpack -G DEB` in
# the build folder: everything the install rules put under /usr, with the
# dependencies that dpkg-shlibdeps finds in the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gatesim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GATESIM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of logic-gate networks with three-valued logic")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 window plugin only at run time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gtkwave, parallel")
# The summary is put in front as the first line; CPack indents the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "gatesim loads a network of logic gates from an XML-like description and
drives input vectors through it, one character per input, with the values
-1 (undefined), 0 and 1. Every vector gives one output line, written to an
output file and to standard output.

The command gatesim runs descriptions and vector files in the order given,
checks runs against expected outputs, explains undefined outputs and writes
Value Change Dump waveforms. gatesim-gui does the same in a small window
with three file names.")

include(CPack)
