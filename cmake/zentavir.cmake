# Shared build helpers: warnings per target, and one call to add a GoogleTest program.

function(zentavir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ZENTAVIR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# zentavir_library(name SOURCES ... ) makes zentavir_<name> with the alias zentavir::<name>.
function(zentavir_library name)
  cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
  add_library(zentavir_${name} STATIC ${L_SOURCES})
  add_library(zentavir::${name} ALIAS zentavir_${name})
  target_include_directories(zentavir_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  zentavir_warnings(zentavir_${name})
endfunction()

# add_zentavir_test(name SOURCES ... LIBS ...) builds a GoogleTest program and registers each of
# its tests with CTest when the tests run (so discovery happens in the sanitizer build too).
function(add_zentavir_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  zentavir_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
endfunction()
