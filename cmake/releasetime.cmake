# quenvar_release_time(<out> <format>): the time of this release, formatted with
# string(TIMESTAMP) in UTC, read at configure time. SOURCE_DATE_EPOCH when it is
# set, else the time of the last commit, else the time of the configure, so that
# the same sources give the same changelog and manual page.
# <format> may also hold @WEEKDAY@ and @MONTH@, the English abbreviations that
# RFC 2822 dates need, whatever the locale.
function(quenvar_release_time out format)
    set(epoch "$ENV{SOURCE_DATE_EPOCH}")
    if(epoch STREQUAL "")
        find_program(GIT_EXECUTABLE git)
        if(GIT_EXECUTABLE)
            # Only the source tree's own history counts, not that of a repository around it.
            get_filename_component(source_parent "${PROJECT_SOURCE_DIR}" DIRECTORY)
            execute_process(
                COMMAND ${CMAKE_COMMAND} -E env GIT_OPTIONAL_LOCKS=0
                        GIT_CEILING_DIRECTORIES=${source_parent}
                        ${GIT_EXECUTABLE} log -1 --format=%ct
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                RESULT_VARIABLE result
                OUTPUT_VARIABLE epoch
                ERROR_QUIET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
                set(epoch "")
            endif()
        endif()
    endif()

    if(epoch STREQUAL "")
        string(TIMESTAMP epoch "%s" UTC)
    endif()

    # string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set.
    set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
    string(TIMESTAMP value "${format}" UTC)
    string(TIMESTAMP weekday "%w" UTC)
    string(TIMESTAMP month "%m" UTC)
    if(saved_epoch STREQUAL "")
        unset(ENV{SOURCE_DATE_EPOCH})
    else()
        set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
    endif()

    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    string(REPLACE "@WEEKDAY@" "${weekday_name}" value "${value}")
    string(REPLACE "@MONTH@" "${month_name}" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
