# zelvane_program(target): a program of the package, built into the run directory.
function(zelvane_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZELVANE_RUN_DIR})
endfunction()

# zelvane_test(target [COST SECONDS] sources...): one GoogleTest binary, registered with ctest.
# Tests run in the build tree; ZELVANE_RUN_DIR and ZELVANE_BIN_DIR tell them where things are.
# ctest lists a table's cases by the names the table gives them and never by their values, whose
# bytes (padding, pointers) differ from build to build.
if(ZELVANE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
function(zelvane_test target)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "COST" "")
  add_executable(${target} ${test_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main test_support)
  target_compile_definitions(${target} PRIVATE
    ZELVANE_RUN_DIR="${ZELVANE_RUN_DIR}"
    ZELVANE_BIN_DIR="${CMAKE_BINARY_DIR}"
    ZELVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # COST: the seconds a case of the binary takes, so that a fresh build's ctest starts those first
  set(cost_property)
  if(test_COST)
    set(cost_property COST ${test_COST})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ZELVANE_HEADLESS=1;SDL_AUDIODRIVER=dummy" ${cost_property})
endfunction()

# zelvane_add_subfolders(): every subfolder of the calling folder that has a CMakeLists.txt is one
# part of that layer; new ones are noticed without a manual reconfigure.
macro(zelvane_add_subfolders)
  file(GLOB _zelvane_children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_zelvane_child ${_zelvane_children})
    if(IS_DIRECTORY ${_zelvane_child} AND EXISTS ${_zelvane_child}/CMakeLists.txt)
      add_subdirectory(${_zelvane_child})
    endif()
  endforeach()
endmacro()
