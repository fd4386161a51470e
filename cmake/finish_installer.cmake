# What wixl cannot say, added to the installer it made, one query a call of msibuild (msitools):
# - the program's folder at the end of the system PATH, so that racefeed (racefeed.com) runs in
#   any console, taken off again at removal: the Environment table and its two actions;
# - a major upgrade that takes in the same version too (wixl's MajorUpgrade stops below it), so
#   that the x64 and the x86 package, which share the upgrade code and the version, replace each
#   other rather than lying side by side with one Start-menu shortcut between them.
# cmake -DMSIBUILD=<msibuild> -DINSTALLER=<file.msi> -DUPGRADE_CODE=<guid> -DVERSION=<x.y.z> -P finish_installer.cmake

function(run_query query)
    string(REGEX REPLACE "[ \n]+" " " query "${query}")
    execute_process(COMMAND "${MSIBUILD}" "${INSTALLER}" -q "${query}"
        RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # msibuild may say that a query failed and still end with status 0.
    if(NOT status EQUAL 0 OR output MATCHES "fail")
        message(FATAL_ERROR "msibuild could not run ${query}: ${output}")
    endif()
endfunction()

run_query([[CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE,
    `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)]])
# "=": set at installation, "-": taken off at removal, "*": the system's variable; "[~];": appended.
run_query([[INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`)
    VALUES ('ProgramFolderOnPath', '=-*PATH', '[~];[INSTALLDIR]', 'Program')]])
run_query([[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)]])
run_query([[INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)]])
# The attributes are part of the row's key: the row goes and comes back with 513, migrating the
# features (1) and up to this version inclusive (512).
run_query([[DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED']])
run_query("INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`)
    VALUES ('{${UPGRADE_CODE}}', '${VERSION}', 513, 'WIX_UPGRADE_DETECTED')")
