# The plug-in's sources and compile rules, named once for every build that
# makes qelmprims.p: the Linux build (plugin/CMakeLists.txt) and the 32-bit
# Windows build (windows/CMakeLists.txt).  Tests, benchmarks and fuzz targets
# of the Linux build link the same object libraries, so what they test is
# compiled exactly as the plug-in ships it.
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

# export/: drawing objects into sculpt maps and writing them.
# extrude/: the extrude command.  plugin/: the four entry points.
file(GLOB QELMPRIMS_EXPORT_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/export/*.cpp)
file(GLOB QELMPRIMS_EXTRUDE_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/extrude/*.cpp)
file(GLOB QELMPRIMS_ENTRY_SOURCES CONFIGURE_DEPENDS ${QELMPRIMS_ROOT}/plugin/*.cpp)

# Defines qelmprims_export and qelmprims_extrude (object libraries) and
# qelmprims_plugin, the module qelmprims.p built from them and the entry
# points.  The caller adds how the module is linked on its platform.
function(qelmprims_define_plugin)
  foreach(part export extrude)
    string(TOUPPER ${part} upper)
    add_library(qelmprims_${part} OBJECT ${QELMPRIMS_${upper}_SOURCES})
    target_include_directories(qelmprims_${part} PUBLIC ${QELMPRIMS_ROOT})
    target_compile_options(qelmprims_${part} PRIVATE ${QELMPRIMS_PLUGIN_OPTIONS})
    set_target_properties(qelmprims_${part} PROPERTIES
      POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endforeach()

  add_library(qelmprims_plugin MODULE ${QELMPRIMS_ENTRY_SOURCES})
  target_link_libraries(qelmprims_plugin PRIVATE qelmprims_export qelmprims_extrude)
  target_compile_options(qelmprims_plugin PRIVATE ${QELMPRIMS_PLUGIN_OPTIONS})
  set_target_properties(qelmprims_plugin PROPERTIES
    OUTPUT_NAME qelmprims PREFIX "" SUFFIX ".p"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()
