# tolvarin_add_test(<name> <source>... [LIBRARIES <target>...] [MODULE] [NO_VPTR]
#                   [TEST_PREFIX <prefix>] [TIMEOUT <seconds>])
#
# One GoogleTest program: built from the sources, linked with the libraries, gtest_main and the
# warnings, given the paths every test program may use (TOLVARIN_TEST_PATHS, defined once), its
# tests discovered for ctest with readable names. MODULE: the program loads the built module (TOLVARIN_MODULE_PATH,
# built first). NO_VPTR: the program reads the module's classes through their headers, whose type
# information stays inside the module, so the sanitizer's vptr check cannot link against it.
# TIMEOUT: each test's limit, for programs that run the built tool on large inputs.
# The paths a test may use, defined once for every test program and the test libraries.
set(TOLVARIN_TEST_PATHS
  TOLVARIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TOLVARIN_BUILD_DIR="${PROJECT_BINARY_DIR}"
  TOLVARIN_EXAMPLES="${PROJECT_SOURCE_DIR}/examples"
  TOLVARIN_TOOLS="${PROJECT_SOURCE_DIR}/tests/tools"
  TOLVARIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
  TOLVARIN_CLI_DATA="${PROJECT_SOURCE_DIR}/tests/data/cli"
  TOLVARIN_DIALOG_DATA="${PROJECT_SOURCE_DIR}/tests/data/dialog_tty"
  TOLVARIN_EXPORT_DATA="${PROJECT_SOURCE_DIR}/tests/data/export"
  TOLVARIN_FORMATS_DATA="${PROJECT_SOURCE_DIR}/tests/data/formats"
  TOLVARIN_IMPORT_DATA="${PROJECT_SOURCE_DIR}/tests/data/import"
  TOLVARIN_SCRIPT_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data/script")

function(tolvarin_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "MODULE;NO_VPTR" "TEST_PREFIX;TIMEOUT" "LIBRARIES")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main tolvarin::warnings)
  target_compile_definitions(${name} PRIVATE ${TOLVARIN_TEST_PATHS})
  if(arg_MODULE)
    target_compile_definitions(${name} PRIVATE TOLVARIN_MODULE_PATH="$<TARGET_FILE:Tolvarin>")
    add_dependencies(${name} Tolvarin)
  endif()
  if(arg_NO_VPTR)
    target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
  endif()
  set(discover NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60)
  if(arg_TEST_PREFIX)
    list(APPEND discover TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  if(arg_TIMEOUT)
    list(APPEND discover PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} ${discover})
endfunction()
