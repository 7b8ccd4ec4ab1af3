# How every target of the project is compiled.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
# On for the tests' builds. A player's build goes on past the new warnings of a newer compiler.
option(MORVEL_WARNINGS_AS_ERRORS "Stop the build at any warning" OFF)
if(MORVEL_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
endif()
add_link_options(-Wl,--as-needed)

set(MORVEL_SANITIZERS "" CACHE STRING "Sanitizers to build with, as for -fsanitize=")
if(MORVEL_SANITIZERS)
    add_compile_options(-fsanitize=${MORVEL_SANITIZERS} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${MORVEL_SANITIZERS})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# Where the built pictures, sounds and boards go: beside the program.
set(MORVEL_ASSET_DIR "${CMAKE_BINARY_DIR}/assets")

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
