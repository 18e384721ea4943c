# Writes the build-information source (run at build time with cmake -P).
# Inputs: SOURCE_DIR (the source tree), PROJECT_VERSION, BUILD_TIMESTAMP, INPUT
# (template), OUTPUT. A tree without source control, or without git, gets "unknown"
# for the git values. The git values are read on every build, so a new commit shows
# without a new configure; the timestamp is the configure's, so the output changes
# only when one of them does and a build with nothing changed compiles nothing.

# Never take git's optional locks: the index may be in use by someone else.
set(ENV{GIT_OPTIONAL_LOCKS} 0)
# Only the source tree's own history counts, not that of a repository around it.
get_filename_component(source_parent "${SOURCE_DIR}" DIRECTORY)
set(ENV{GIT_CEILING_DIRECTORIES} "${source_parent}")
find_program(GIT_EXECUTABLE git)

function(git_value out)
    set(value "unknown")
    if(GIT_EXECUTABLE)
        execute_process(COMMAND ${GIT_EXECUTABLE} ${ARGN}
                        WORKING_DIRECTORY ${SOURCE_DIR}
                        RESULT_VARIABLE result
                        OUTPUT_VARIABLE output
                        ERROR_QUIET
                        OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(result EQUAL 0 AND NOT output STREQUAL "")
            set(value "${output}")
        endif()
    endif()
    # The values end up in C++ string literals.
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" " " value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

git_value(QUENVAR_GIT_DESCRIBE describe --tags --always)
git_value(QUENVAR_GIT_BRANCH rev-parse --abbrev-ref HEAD)
git_value(QUENVAR_GIT_HASH rev-parse --short HEAD)
set(QUENVAR_BUILD_TIMESTAMP "${BUILD_TIMESTAMP}")
if(NOT PROJECT_VERSION)
    set(PROJECT_VERSION "unknown")
endif()
set(QUENVAR_PROJECT_VERSION "${PROJECT_VERSION}")

# configure_file leaves an unchanged output alone, so nothing is rebuilt needlessly.
configure_file(${INPUT} ${OUTPUT} @ONLY)
