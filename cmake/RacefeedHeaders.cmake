# racefeed_headers(<target> [PUBLIC <header>...] [PRIVATE <header>...])
# The headers of a folder below src/, and who may include them: a PUBLIC header is seen by the
# target and by every target that links it, a PRIVATE one by the target alone. Each is included
# by its path from src/ ("platform/ui/form.h"), through a folder of the target's own in the
# build tree that holds links to the listed headers and nothing else; no target sees src/ as a
# whole, so a header of a layer that a target does not link is not found and fails the build.
# Every header of the folder (not of its subfolders, which are targets of their own, unless
# listed with their subfolder's name) must be listed.
function(racefeed_headers target)
    cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
    set(listed ${ARG_PUBLIC} ${ARG_PRIVATE})
    file(GLOB present RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(header ${present})
        if(NOT header IN_LIST listed)
            message(FATAL_ERROR "${folder}/${header} is neither a PUBLIC nor a PRIVATE header of ${target}")
        endif()
    endforeach()
    foreach(scope PUBLIC PRIVATE)
        string(TOLOWER ${scope} name)
        set(root "${PROJECT_BINARY_DIR}/headers/${target}/${name}")
        # Made anew at each configuration, so that a header taken off the list is gone too.
        file(REMOVE_RECURSE "${root}")
        foreach(header ${ARG_${scope}})
            set(source "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
            if(NOT EXISTS "${source}")
                message(FATAL_ERROR "${target} lists ${folder}/${header}, which does not exist")
            endif()
            set(link "${root}/${folder}/${header}")
            get_filename_component(link_folder "${link}" DIRECTORY)
            file(MAKE_DIRECTORY "${link_folder}")
            file(CREATE_LINK "${source}" "${link}" SYMBOLIC)
        endforeach()
        if(ARG_${scope})
            target_include_directories(${target} ${scope} "${root}")
        endif()
    endforeach()
    target_sources(${target} PRIVATE ${listed})
endfunction()
