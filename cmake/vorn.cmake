# vorn_subsystem(NAME DEPENDS dep...)
#
# One folder per subsystem, laid out alike:
#   *.cpp (not *_main.cpp)  -> static library vorn_NAME
#   PROG_main.cpp           -> executable PROG, linked to vorn_NAME (and to the
#                              C++ run-time statically, unless sanitized)
#   tests/*_test.cpp        -> one GoogleTest executable per file, NAME_<file>
#                              (when GoogleTest is found)
#   bench/*_bench.cpp       -> one Google Benchmark executable per file (not a test;
#                              when Google Benchmark is found)
# New files are picked up when CMake re-runs (CONFIGURE_DEPENDS).
function(vorn_subsystem name)
  cmake_parse_arguments(VS "" "" "DEPENDS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB mains CONFIGURE_DEPENDS ${dir}/*_main.cpp)
  if(mains)
    list(REMOVE_ITEM srcs ${mains})
  endif()
  set(deps)
  foreach(d ${VS_DEPENDS})
    list(APPEND deps vorn_${d})
  endforeach()
  if(srcs)
    add_library(vorn_${name} STATIC ${srcs})
    target_include_directories(vorn_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name} PUBLIC ${deps})
  else()
    add_library(vorn_${name} INTERFACE)
    target_include_directories(vorn_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vorn_${name} INTERFACE ${deps})
  endif()

  foreach(m ${mains})
    get_filename_component(base ${m} NAME_WE)
    string(REGEX REPLACE "_main$" "" prog ${base})
    add_executable(${prog} ${m})
    target_link_libraries(${prog} PRIVATE vorn_${name})
    # The C++ run-time linked in: a short run is not spent loading it.
    if(NOT VORN_SANITIZE)
      target_link_options(${prog} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endforeach()

  set(tests)
  if(GTest_FOUND)
    file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*_test.cpp)
  endif()
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    set(exe ${name}_${base})
    add_executable(${exe} ${t})
    target_link_libraries(${exe} PRIVATE vorn_${name} vorn_testkit GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
      VORN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VORN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES TIMEOUT 300)
  endforeach()

  if(benchmark_FOUND)
    file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*_bench.cpp)
    foreach(b ${benches})
      get_filename_component(base ${b} NAME_WE)
      add_executable(${base} ${b})
      target_link_libraries(${base} PRIVATE vorn_${name} benchmark::benchmark_main)
    endforeach()
  endif()
endfunction()
