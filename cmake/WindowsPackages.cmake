# The Windows packages, both in <build folder>/packages: racefeed-<version>-windows-<arch>.zip
# (CPack: racefeed.exe, its console companion racefeed.com, the Task Scheduler task file
# racefeed-task.xml and the README) and
# racefeed-<version>-windows-<arch>.msi (wixl: see resources/racefeed.wxs.in), each with the
# programs stripped of their debugging information; the
# architecture is x64 or x86, as the toolchain builds. `cmake --build --preset windows --target
# packages` makes both (preset windows-x86 the 32-bit ones).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(racefeed_windows_architecture x64)
    # The installer's folders and components of 64-bit Windows' own side.
    set(racefeed_program_files ProgramFiles64Folder)
    set(racefeed_win64 yes)
    set(racefeed_program_component 7F3EDF25-A984-4257-B33F-538B46EF4ACF)
    set(racefeed_console_component 6A9213B8-FE57-4F50-A170-03CE0A7FE82D)
    set(racefeed_shortcut_component 5745E563-D4CC-4985-91F1-D316E28DA763)
    set(racefeed_task_component 2D9AAD79-FA0D-450F-B09A-5609BABCE6C8)
    set(racefeed_task_program "C:\\Program Files\\RACEFEED\\racefeed.exe")
else()
    set(racefeed_windows_architecture x86)
    # Program Files on 32-bit Windows, Program Files (x86) on 64-bit Windows.
    set(racefeed_program_files ProgramFilesFolder)
    set(racefeed_win64 no)
    set(racefeed_program_component 873D6CB6-BDC5-4C76-83B9-3CB9BC8A46E2)
    set(racefeed_console_component 2E0C4B57-9D3A-4F8E-A6B1-7C5D2F9E8A14)
    set(racefeed_shortcut_component 448870FF-EE62-49FE-980B-02A1922B97D8)
    set(racefeed_task_component 664117E7-B588-40CF-AB04-C069C171F330)
    # Where the installer puts it on 64-bit Windows; on 32-bit Windows the task's Command says
    # Program Files.
    set(racefeed_task_program "C:\\Program Files (x86)\\RACEFEED\\racefeed.exe")
endif()
# One upgrade code for both architectures: each package replaces the other.
set(racefeed_upgrade_code 60C67833-7B31-4597-A072-3943A7B12142)
set(racefeed_package_name "racefeed-${PROJECT_VERSION}-windows-${racefeed_windows_architecture}")
set(racefeed_packages "${CMAKE_BINARY_DIR}/packages")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME racefeed)
set(CPACK_PACKAGE_VENDOR RACEFEED)
set(CPACK_PACKAGE_FILE_NAME "${racefeed_package_name}")
set(CPACK_PACKAGE_DIRECTORY "${racefeed_packages}")
set(CPACK_STRIP_FILES ON)
include(CPack)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION .)
# The task file, saved as Task Scheduler saves its own (UTF-16 with its mark, CR LF), names the
# program where the installer puts it. It is made beside the programs, where the tests of the
# built programs find it too.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(racefeed_task_text "${CMAKE_BINARY_DIR}/racefeed-task.utf8.xml")
set(racefeed_task_file "${PROJECT_BINARY_DIR}/src/racefeed-task.xml")
configure_file("${PROJECT_SOURCE_DIR}/resources/racefeed-task.xml.in" "${racefeed_task_text}" @ONLY
               NEWLINE_STYLE CRLF)
add_custom_command(
    OUTPUT "${racefeed_task_file}"
    COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/utf16_file.py" "${racefeed_task_text}"
            "${racefeed_task_file}"
    DEPENDS "${racefeed_task_text}" "${PROJECT_SOURCE_DIR}/cmake/utf16_file.py"
    COMMENT "The Task Scheduler task file in UTF-16"
    VERBATIM)
add_custom_target(racefeed_task_file ALL DEPENDS "${racefeed_task_file}")
install(FILES "${racefeed_task_file}" DESTINATION .)

# The installer takes the files from an installed tree with the icon beside them, named
# relative to it; what wixl cannot say is added to it afterwards (cmake/finish_installer.cmake).
find_program(RACEFEED_WIXL wixl REQUIRED)
find_program(RACEFEED_MSIBUILD msibuild REQUIRED)
set(racefeed_installer "${racefeed_packages}/${racefeed_package_name}.msi")
configure_file("${PROJECT_SOURCE_DIR}/resources/racefeed.wxs.in" "${CMAKE_BINARY_DIR}/racefeed.wxs" @ONLY)
set(racefeed_stage "${racefeed_packages}/stage")
add_custom_target(packages
    COMMAND "${CMAKE_CPACK_COMMAND}" --config "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${racefeed_stage}"
    COMMAND "${CMAKE_COMMAND}" --install "${CMAKE_BINARY_DIR}" --prefix "${racefeed_stage}" --strip
    COMMAND "${CMAKE_COMMAND}" -E copy "${RACEFEED_ICON_FILE}" "${racefeed_stage}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${racefeed_stage}" "${RACEFEED_WIXL}" -a ${racefeed_windows_architecture}
            -o "${racefeed_installer}" "${CMAKE_BINARY_DIR}/racefeed.wxs"
    COMMAND "${CMAKE_COMMAND}" -DMSIBUILD=${RACEFEED_MSIBUILD} -DINSTALLER=${racefeed_installer}
            -DUPGRADE_CODE=${racefeed_upgrade_code} -DVERSION=${PROJECT_VERSION}
            -P "${PROJECT_SOURCE_DIR}/cmake/finish_installer.cmake"
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
    DEPENDS racefeed racefeed_console racefeed_icon_file racefeed_task_file
    COMMENT "Packing the zip and the installer"
    VERBATIM)
