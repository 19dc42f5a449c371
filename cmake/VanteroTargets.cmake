# Each kind of target (core library, screen library, core tests, screen
# tests) compiles its precompiled header once, in a small object library of
# its own that carries exactly the kind's compile settings; every target of
# the kind reuses that header. The header is named by its name alone (found
# in cmake/ through the include path), so the generated header and the .gch
# hold no folder; compiled through the cache, a clone in another folder gets
# the very same .gch and so the same keys for every file that includes it.
# cmake/fresh-pch removes the old .gch first: ccache would otherwise hash the
# old .gch instead of the changed headers and could serve a stale one.
function(vantero_pch_host name header)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
  set(launcher ${CMAKE_SOURCE_DIR}/cmake/fresh-pch ${CMAKE_CXX_COMPILER_LAUNCHER})
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake)
  target_precompile_headers(${name} PRIVATE "<${header}>")
endfunction()

# Test programs' own files build at -Og: they mostly call into the libraries,
# which stay at the level the program ships with. -Og compiles them in about
# 40 % less time than -O3 (and no slower than -O1 or -O0, which emits every
# inline function it does not inline).
# At -Og, GCC spends a tenth or more of a test unit's time collecting its
# garbage (mostly template instantiations); a 512 MB heap before the first
# collection takes about 10 % off the tests' compile time for some 20 % more
# memory, and the objects come out the same. The -O3 libraries gain nothing
# from it.
add_library(vantero_test_settings INTERFACE)
target_link_libraries(vantero_test_settings INTERFACE GTest::gtest GTest::gmock PkgConfig::HTTPLIB)
target_compile_options(vantero_test_settings INTERFACE $<$<CONFIG:Release>:-Og>
  $<$<COMPILE_LANGUAGE:CXX>:--param=ggc-min-expand=100;--param=ggc-min-heapsize=524288>)

# One GoogleTest program per folder of tests/ that holds .cpp files directly.
# A folder named "ui" (or tests/shell) holds screen tests: they link the UI
# library and run on Qt's offscreen platform.
function(vantero_add_test_folders root)
  vantero_pch_host(vantero_test_pch pch_test.hpp vantero_core_settings vantero_test_settings)
  if(VANTERO_BUILD_UI)
    vantero_pch_host(vantero_ui_test_pch pch_ui_test.hpp vantero_ui_settings vantero_test_settings Qt6::Test)
  endif()
  file(GLOB_RECURSE all_tests CONFIGURE_DEPENDS ${root}/*.cpp)
  set(folders "")
  foreach(f ${all_tests})
    get_filename_component(d ${f} DIRECTORY)
    list(APPEND folders ${d})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(d ${folders})
    file(RELATIVE_PATH rel ${root} ${d})
    string(REPLACE "/" "_" name ${rel})
    set(target test_${name})
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp)
    set(is_ui FALSE)
    if(rel MATCHES "(^|/)ui$" OR rel MATCHES "^shell($|/)")
      set(is_ui TRUE)
    endif()
    if(is_ui AND NOT VANTERO_BUILD_UI)
      continue()
    endif()
    vantero_unity_sources(units ${target} ${root} ${srcs})
    add_executable(${target} ${units})
    target_include_directories(${target} PRIVATE ${root})
    target_link_libraries(${target} PRIVATE vantero_test_settings GTest::gtest_main)
    if(is_ui)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      target_link_libraries(${target} PRIVATE vantero_ui Qt6::Test)
      target_precompile_headers(${target} REUSE_FROM vantero_ui_test_pch)
    else()
      target_link_libraries(${target} PRIVATE vantero_core)
      target_precompile_headers(${target} REUSE_FROM vantero_test_pch)
    endif()
    add_dependencies(${target} vantero_assets)
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    # Expected times are written in UTC; a test that needs another zone sets it itself.
    set(env "VANTERO_ASSETS_DIR=${CMAKE_BINARY_DIR}/assets;VANTERO_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data;TZ=UTC")
    if(is_ui)
      list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endforeach()
endfunction()

# One Google Benchmark program per bench/<area>_bench.cpp, built by the
# target "benchmarks" (scripts/bench) and not by default: the tests never run
# them. Benchmarks build like the library they measure, and so reuse its
# precompiled header. Screen benchmarks (listed below) link the UI library and
# need VANTERO_BUILD_UI.
#
# With the tests, the default build compiles every benchmark once more, cheaply,
# so that none goes stale unnoticed: in unity batches at the tests' -Og, linked
# into two programs (bench_check, bench_check_ui) that are never run.
set(VANTERO_UI_BENCHES forms_bench results_bench map_view_bench planner_map_bench string_design_screen_bench
  consumption_editors_bench planner_screen_bench yield_inputs_bench catalog_screen_bench
  scene3d_view_bench variants_bench parks_bench survey_media_bench survey_walkthrough_bench
  plan_workspace_bench window_typing_bench)
# Benchmarks that run with the allocator's own defaults, without the settings
# of support/allocator_setup.cpp: they show what a calculation costs in a
# process that never tuned the allocator.
set(VANTERO_PLAIN_ALLOCATOR_BENCHES pv_response_plain_bench)
function(vantero_add_benchmarks root)
  # The allocator settings every benchmark starts with, compiled once.
  add_library(vantero_bench_setup OBJECT EXCLUDE_FROM_ALL ${root}/support/allocator_setup.cpp)
  target_link_libraries(vantero_bench_setup PRIVATE vantero_core_settings)
  target_precompile_headers(vantero_bench_setup REUSE_FROM vantero_core_pch)
  file(GLOB benches CONFIGURE_DEPENDS ${root}/*_bench.cpp)
  add_custom_target(benchmarks)
  set(core_benches "")
  set(ui_benches "")
  foreach(b ${benches})
    get_filename_component(name ${b} NAME_WE)
    set(is_ui FALSE)
    if(name IN_LIST VANTERO_UI_BENCHES)
      if(NOT VANTERO_BUILD_UI)
        continue()
      endif()
      set(is_ui TRUE)
      list(APPEND ui_benches ${b})
    else()
      list(APPEND core_benches ${b})
    endif()
    if(name IN_LIST VANTERO_PLAIN_ALLOCATOR_BENCHES)
      add_executable(${name} EXCLUDE_FROM_ALL ${b})
    else()
      add_executable(${name} EXCLUDE_FROM_ALL ${b} $<TARGET_OBJECTS:vantero_bench_setup>)
    endif()
    add_dependencies(benchmarks ${name})
    target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
    if(is_ui)
      set_target_properties(${name} PROPERTIES AUTOMOC ON)
      target_link_libraries(${name} PRIVATE vantero_ui)
      target_precompile_headers(${name} REUSE_FROM vantero_ui_pch)
    else()
      target_link_libraries(${name} PRIVATE vantero_core)
      target_precompile_headers(${name} REUSE_FROM vantero_core_pch)
    endif()
  endforeach()
  if(VANTERO_BUILD_TESTS)
    vantero_add_bench_check(bench_check ${root} vantero_core vantero_test_pch
                            ${core_benches} ${root}/support/allocator_setup.cpp)
    if(ui_benches)
      vantero_add_bench_check(bench_check_ui ${root} vantero_ui vantero_ui_test_pch ${ui_benches})
    endif()
  endif()
  # Embree is a yardstick for the ray tests, linked into the shading
  # benchmark only; without it the benchmark leaves its side out.
  if(TARGET shading_bench)
    find_package(embree 3 CONFIG QUIET)
    if(embree_FOUND)
      target_link_libraries(shading_bench PRIVATE embree)
      target_compile_definitions(shading_bench PRIVATE VANTERO_BENCH_EMBREE=1)
      if(TARGET bench_check)
        target_link_libraries(bench_check PRIVATE embree)
        target_compile_definitions(bench_check PRIVATE VANTERO_BENCH_EMBREE=1)
      endif()
    else()
      message(STATUS "Embree not found: shading_bench without the Embree comparison")
    endif()
  endif()
  # The service client is measured against a local HTTPS server.
  if(TARGET service_client_bench)
    if(NOT TARGET PkgConfig::HTTPLIB)
      pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    endif()
    target_link_libraries(service_client_bench PRIVATE PkgConfig::HTTPLIB)
  endif()
  # So is the CRM upload.
  if(TARGET crm_bench)
    if(NOT TARGET PkgConfig::HTTPLIB)
      pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    endif()
    target_link_libraries(crm_bench PRIVATE PkgConfig::HTTPLIB)
  endif()
endfunction()

# vantero_add_bench_check(<target> <bench-folder> <library> <pch-host> <sources>...)
function(vantero_add_bench_check target root library pch)
  vantero_unity_sources(units ${target} ${root} ${ARGN})
  add_executable(${target} ${units})
  target_include_directories(${target} PRIVATE ${root})
  target_link_libraries(${target} PRIVATE ${library} vantero_test_settings
                        benchmark::benchmark benchmark::benchmark_main)
  if(library STREQUAL "vantero_ui")
    # Qt6::Test as well, for the settings of the screen tests' header.
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_link_libraries(${target} PRIVATE Qt6::Test)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()
