# One static library per source folder, built from every source the folder
# holds, so adding a file never means editing a list.
#
#   sniffer_library(<name> [DIR <dir>] [DEPS <targets>...] [RECURSE])
#
# A folder that holds no sources yet gives an INTERFACE library carrying only
# its include path and dependencies, so dependants link it either way.
function(sniffer_library name)
  cmake_parse_arguments(ARG "RECURSE" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(ARG_RECURSE)
    set(globber GLOB_RECURSE)
  else()
    set(globber GLOB)
  endif()
  file(${globber} srcs CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c ${ARG_DIR}/*.qrc ${ARG_DIR}/*.ui)
  file(${globber} hdrs CONFIGURE_DEPENDS ${ARG_DIR}/*.h)
  # A program's main() lives beside its library but is not part of it.
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    target_include_directories(${name} PUBLIC ${ARG_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per test folder, built from every source in it.
#
#   sniffer_test(<name> DIR <dir> [GUI] [DEPS <targets>...])
#
# GUI tests get a main() that makes a QApplication on the offscreen platform;
# the others a plain one; both isolate HOME and the XDG folders first. Discovery runs before the tests, not
# at build time, so building needs no display.
function(sniffer_test name)
  cmake_parse_arguments(ARG "GUI" "DIR;TIMEOUT" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE test_gui_main)
  else()
    target_link_libraries(${name} PRIVATE test_main)
  endif()
  target_link_libraries(${name} PRIVATE test_support GTest::gtest GTest::gmock ${ARG_DEPS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
