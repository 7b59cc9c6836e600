# Cross-build for 64-bit Windows (the modeller's 64-bit builds, version 8
# and later).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QELM_WINDOWS_TARGET x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-msvc.cmake)
