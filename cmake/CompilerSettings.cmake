# Compiler settings for our own code.
#
# What ships stays portable and keeps the specified float rounding: x86-64 baseline, no fast-math,
# and no contraction into fused multiply-adds (an FMA rounds once where the arithmetic rounds twice).

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # -O2 rather than CMake's default -O3: the figures in the README are measured with it.
    set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
    set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "" FORCE)
    add_compile_options(-ffp-contract=off)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        add_link_options(LINKER:--no-undefined)
    endif()
    if(WIN32)
        # MinGW: JUCE's large translation units exceed COFF's default section count; and every
        # module links the C, C++ and thread runtimes statically, so that it needs only Windows's
        # own DLLs.
        add_compile_options(-Wa,-mbig-obj)
        add_link_options(-static)
    endif()
endif()

# Warnings for our own targets (JUCE's sources are compiled without them).
add_library(quillon_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(quillon_warnings INTERFACE
        -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
        -Woverloaded-virtual -Wcast-align -Wunused -Wnull-dereference -Wdouble-promotion)
endif()

set(QUILLON_SANITIZER "" CACHE STRING
    "Sanitizers: empty, 'address' (ASan+UBSan), 'thread', or 'fuzzer' (clang: libFuzzer coverage with ASan+UBSan)")
if(QUILLON_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QUILLON_SANITIZER STREQUAL "fuzzer")
    # Coverage for libFuzzer everywhere; the fuzz targets add the libFuzzer runtime when they link.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(QUILLON_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
