# ape_add_window_test(NAME name COMMAND command [args...] [TIMEOUT seconds] [ENVIRONMENT VAR=value...])
#
# A test that opens windows: COMMAND runs under a virtual X server of its own (tests/xvfb-run.sh,
# no reset, a display number the server picks), so window tests run in parallel with each other
# and with the rest of the suite. Sound goes to SDL's dummy driver; under the sanitizers the leaks
# Mesa and libdbus keep are suppressed. TIMEOUT defaults to 300 s.
function(ape_add_window_test)
    cmake_parse_arguments(W "" "NAME;TIMEOUT" "COMMAND;ENVIRONMENT" ${ARGN})
    if(NOT W_NAME OR NOT W_COMMAND)
        message(FATAL_ERROR "ape_add_window_test needs NAME and COMMAND")
    endif()
    if(NOT W_TIMEOUT)
        set(W_TIMEOUT 300)
    endif()
    add_test(NAME ${W_NAME} COMMAND ${PROJECT_SOURCE_DIR}/tests/xvfb-run.sh ${W_COMMAND})
    set_property(TEST ${W_NAME} PROPERTY ENVIRONMENT
        SDL_AUDIODRIVER=dummy "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp" ${W_ENVIRONMENT})
    set_property(TEST ${W_NAME} PROPERTY TIMEOUT ${W_TIMEOUT})
    set_property(TEST ${W_NAME} APPEND PROPERTY LABELS window)
endfunction()
