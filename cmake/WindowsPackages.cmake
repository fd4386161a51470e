# The Windows packages, both in build/windows/packages: racefeed-<version>-windows-x64.zip
# (CPack: racefeed.exe, its console companion racefeed.com and the README) and
# racefeed-<version>-windows-x64.msi (wixl: see resources/racefeed.wxs.in), each with the
# programs stripped of their debugging information.
# `cmake --build --preset windows --target packages` makes both.
set(racefeed_package_name "racefeed-${PROJECT_VERSION}-windows-x64")
set(racefeed_packages "${CMAKE_BINARY_DIR}/packages")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME racefeed)
set(CPACK_PACKAGE_VENDOR RACEFEED)
set(CPACK_PACKAGE_FILE_NAME "${racefeed_package_name}")
set(CPACK_PACKAGE_DIRECTORY "${racefeed_packages}")
set(CPACK_STRIP_FILES ON)
include(CPack)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)

# The installer takes the files from an installed tree with the icon beside them, named
# relative to it.
find_program(RACEFEED_WIXL wixl REQUIRED)
configure_file("${PROJECT_SOURCE_DIR}/resources/racefeed.wxs.in" "${CMAKE_BINARY_DIR}/racefeed.wxs" @ONLY)
set(racefeed_stage "${racefeed_packages}/stage")
add_custom_target(packages
    COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${racefeed_stage}"
    COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --prefix "${racefeed_stage}" --strip
    COMMAND "${CMAKE_COMMAND}" -E copy "${RACEFEED_ICON_FILE}" "${racefeed_stage}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${racefeed_stage}" "${RACEFEED_WIXL}" -a x64
            -o "${racefeed_packages}/${racefeed_package_name}.msi" "${CMAKE_BINARY_DIR}/racefeed.wxs"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    DEPENDS racefeed racefeed_console racefeed_icon_file
    COMMENT "Packing the zip and the installer"
    VERBATIM)
