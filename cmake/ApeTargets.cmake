# Our own code gets strict warnings; library headers are included as system headers.
add_library(ape_options INTERFACE)
target_compile_options(ape_options INTERFACE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
target_compile_definitions(ape_options INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
if(APE_SANITIZE)
    target_compile_options(ape_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(ape_options INTERFACE -fsanitize=address,undefined)
endif()

# ape_add_library(NAME SOURCES...) : a static library of our own code.
function(ape_add_library name)
    add_library(${name} STATIC ${ARGN})
    target_link_libraries(${name} PUBLIC ape_options)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Behaviour types register themselves from static initialisers, so the libraries that hold them
# are linked whole: otherwise the linker drops every unreferenced registration. The linker's own
# flags are used so that a library may also be reached, plainly, through another's dependencies.
function(ape_link_whole target)
    foreach(lib ${ARGN})
        target_link_libraries(${target} PRIVATE ${lib})
        target_link_options(${target} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${lib}>,--no-whole-archive")
    endforeach()
endfunction()

# ape_add_test(NAME SOURCES... LIBS libs...) : a GoogleTest executable registered with ctest.
function(ape_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ape_options GTest::gtest GTest::gtest_main GTest::gmock)
    ape_link_whole(${name} ${T_LIBS})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()
