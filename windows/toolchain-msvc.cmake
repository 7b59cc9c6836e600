# Cross-build for Windows with the MSVC ABI, from clang and lld alone; the
# two toolchain files beside it set the target (QELM_WINDOWS_TARGET) and
# include this one.
#
# The host program is an MSVC program, so the plug-in must mangle, lay out
# virtual tables and call C++ members the way MSVC does; a mingw target
# would get all three wrong.  No Microsoft headers or libraries are used:
# the C library comes from crt/ and the import libraries from def/.
set(CMAKE_SYSTEM_NAME Windows)
find_program(CMAKE_C_COMPILER NAMES clang clang-14 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${QELM_WINDOWS_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${QELM_WINDOWS_TARGET})
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
find_program(QELM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14)

# There is no runtime to link a test program against; check compiling only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
