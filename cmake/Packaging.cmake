# The Debian package of what `cmake --install` installs: `cpack -G DEB` in a build folder
# (scripts/package-deb.sh). Shared libraries the program links (Qt 6 Widgets among them) are
# found by dpkg-shlibdeps; what it needs without linking is named here.
set(CPACK_PACKAGE_NAME racefeed)
set(CPACK_PACKAGE_VENDOR "RACEFEED developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download reservations for the 秀Term terminal")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RACEFEED_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# CPack puts the summary above this as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Subscribers of a Japanese horse-racing data service choose here what the next
connection of their terminal program downloads, per data kind and racecourse;
the choices go into the profile RACEFEED.INI, which the terminal reads, and the
terminal is started under Wine, from the window or by racefeed --connect.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows' fixed-pitch columns need a Japanese Gothic font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
# The terminal is a Windows program; a user may also run it with the wine of a prefix manager.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wine")

include(CPack)
