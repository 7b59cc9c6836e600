# Cross-build for 32-bit Windows (the modeller's 32-bit builds).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QELM_WINDOWS_TARGET i686-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-msvc.cmake)
