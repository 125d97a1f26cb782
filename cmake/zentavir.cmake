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

# zentavir_embed(target NAME file) compiles the bytes of `file` into `target` as the
# std::string_view zentavir::embedded::NAME, made again whenever the file changes.
function(zentavir_embed target name file)
  get_filename_component(input "${file}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAME=${name}
            -DNAMESPACE=zentavir::embedded -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS "${input}" ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

# add_server_test(name SOURCES ... LIBS ...) is a test of the running service: it has the harness
# (tests/harness/), and zentavir-service is built before it.
function(add_server_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_zentavir_test(${name} SOURCES ${T_SOURCES} LIBS zentavir::server_harness ${T_LIBS})
endfunction()
