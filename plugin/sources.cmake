# The plug-in's sources and compile rules, named once for every build that
# makes qelmprims.p: the Linux build (plugin/CMakeLists.txt) and the
# Windows builds, 32-bit and 64-bit (windows/CMakeLists.txt).  Tests,
# benchmarks and fuzz targets of the Linux build link the same object
# libraries, so what they test is compiled exactly as the plug-in ships it.
get_filename_component(QELMPRIMS_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The sculpt map is fixed to the byte by IEEE double and float arithmetic in
# a given operation order.  A fused multiply-add rounds once where the order
# rounds twice, fast-math reorders and drops NaN handling, and x87 keeps
# 80-bit intermediates: each would change written bytes.  So: no contraction,
# no fast-math, and SSE2 arithmetic wherever the target is 32-bit x86.  Every
# build of the project compiles everything with these.
set(QELMPRIMS_FLOAT_OPTIONS -ffp-contract=off -fno-fast-math -fno-finite-math-only)
set(QELMPRIMS_X86_FLOAT_OPTIONS -msse2 -mfpmath=sse)

# What the plug-in's own code is compiled with beyond that.  No exception
# may cross into the host.  Run-time type information stays on, as the
# host's own compiler has it: the host may ask an undo entry its type, whose
# bases' type information the host defines.  The plug-in never reads errno,
# so sqrt may be the bare instruction; else the compiler keeps a call to the
# C library's sqrt or sqrtf for the error path, and sqrtf is not among the
# C library functions the plug-in may use.
set(QELMPRIMS_PLUGIN_OPTIONS -fno-exceptions -fno-math-errno)

# common/: what the plug-in, both hosts and the tool share (the safe
# replace of a file, output naming, printable text), C library only; and
# the reason of a failed write, which needs POSIX and serves the Linux
# programs alone.
file(GLOB QELMPRIMS_COMMON_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/common/*.cpp)
set(QELMPRIMS_COMMON_POSIX_SOURCES ${QELMPRIMS_ROOT}/common/write_failure.cpp)
list(REMOVE_ITEM QELMPRIMS_COMMON_SOURCES ${QELMPRIMS_COMMON_POSIX_SOURCES})

# export/: drawing objects into sculpt maps and writing them.
# extrude/: the extrude command.  plugin/: the four entry points.
file(GLOB QELMPRIMS_EXPORT_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/export/*.cpp)
file(GLOB QELMPRIMS_EXTRUDE_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/extrude/*.cpp)
file(GLOB QELMPRIMS_ENTRY_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/plugin/*.cpp)

# Defines qelmcommon, the archive of common/, compiled as the plug-in's own
# code is, since the plug-in takes from it; `extra` sources join it (the
# POSIX ones on Linux).  The linker takes from an archive only the objects
# a program refers to, so the plug-in takes the safe replace and output
# naming and nothing else.
function(qelmprims_define_common)
  add_library(qelmcommon STATIC ${QELMPRIMS_COMMON_SOURCES} ${ARGN})
  target_include_directories(qelmcommon PUBLIC ${QELMPRIMS_ROOT})
  target_compile_options(qelmcommon PRIVATE ${QELMPRIMS_PLUGIN_OPTIONS})
  set_target_properties(qelmcommon PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Defines qelmprims_export and qelmprims_extrude (object libraries) and
# qelmprims_plugin, the module qelmprims.p built from them, the entry
# points and qelmcommon (qelmprims_define_common first).  The caller adds
# how the module is linked on its platform.
function(qelmprims_define_plugin)
  foreach(part export extrude)
    string(TOUPPER ${part} upper)
    add_library(qelmprims_${part} OBJECT ${QELMPRIMS_${upper}_SOURCES})
    target_include_directories(qelmprims_${part} PUBLIC ${QELMPRIMS_ROOT})
    target_link_libraries(qelmprims_${part} PUBLIC qelmcommon)
    target_compile_options(qelmprims_${part} PRIVATE ${QELMPRIMS_PLUGIN_OPTIONS})
    set_target_properties(qelmprims_${part} PROPERTIES
      POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endforeach()

  add_library(qelmprims_plugin MODULE ${QELMPRIMS_ENTRY_SOURCES})
  target_link_libraries(qelmprims_plugin PRIVATE qelmprims_export qelmprims_extrude qelmcommon)
  target_compile_options(qelmprims_plugin PRIVATE ${QELMPRIMS_PLUGIN_OPTIONS})
  set_target_properties(qelmprims_plugin PROPERTIES
    OUTPUT_NAME qelmprims PREFIX "" SUFFIX ".p"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
