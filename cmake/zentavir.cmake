# Shared build helpers: warnings per target, and one call to add a GoogleTest program.

# A platform call lives in a small file of its own per platform, NAME_posix.cpp or
# NAME_windows.cpp; a folder lists it as NAME_${ZENTAVIR_PLATFORM}.cpp.
if(WIN32)
  set(ZENTAVIR_PLATFORM windows)
else()
  set(ZENTAVIR_PLATFORM posix)
endif()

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

# zentavir_program_path(target SCOPE DEFINITION program) compiles the path of the program
# `program` into `target` as the string DEFINITION, and builds the program first. On Linux the
# path is absolute; on Windows it is relative to this folder of the build tree (the test
# programs, which start programs with support::ChildProcess, lie one folder deep under tests/ and
# find it from their own folder), as a Windows program under Wine knows the build machine's
# paths only by another name.
function(zentavir_program_path target scope definition program)
  if(WIN32)
    set(path "$<PATH:RELATIVE_PATH,$<TARGET_FILE:${program}>,${CMAKE_CURRENT_BINARY_DIR}>")
  else()
    set(path "$<TARGET_FILE:${program}>")
  endif()
  target_compile_definitions(${target} ${scope} ${definition}="${path}")
  add_dependencies(${target} ${program})
endfunction()
