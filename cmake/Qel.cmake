# Shared build rules: compiler settings, one static library per subsystem
# folder, one test executable per library.

set(QEL_MARIADB_TEST_DIR ${CMAKE_BINARY_DIR}/mariadb)

find_program(QEL_CCACHE ccache)
if(QEL_CCACHE)
  # Fresh clones (CI) reuse the objects of earlier builds on the same machine.
  set(_qel_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${QEL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_qel_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_qel_launcher})
endif()

set(QEL_PCH_HEADERS
  <QString> <QStringList> <QVariant> <QByteArray> <QList> <QHash> <QMap>
  <QDateTime> <QFile> <QDir> <QFileInfo>
  <functional> <memory> <optional> <string> <vector> <cstdint>)

function(qel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(QEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_USE_QSTRINGBUILDER
    QEL_VERSION="${PROJECT_VERSION}")
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# qel_use_shared_pch(<target> LIBRARY|TESTS)
# Every library reuses one precompiled header and every test program another:
# the precompiled Qt headers weigh some 150 MB, and one copy a target filled
# the build machines' disks. The two owners are empty libraries built with
# the same flags as their users.
function(qel_use_shared_pch target kind)
  if(kind STREQUAL "TESTS")
    set(owner qel_pch_tests)
    set(headers ${QEL_PCH_HEADERS} <gtest/gtest.h> ${PROJECT_SOURCE_DIR}/testsupport/QtPrinters.h)
    set(libs Qt6::Core GTest::gtest)
  else()
    set(owner qel_pch_library)
    set(headers ${QEL_PCH_HEADERS})
    set(libs Qt6::Core)
  endif()
  if(NOT TARGET ${owner})
    add_library(${owner} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(${owner} PRIVATE ${libs})
    qel_target_defaults(${owner})
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# qel_add_library(<target> [SUBDIRS dir...] DEPS <libs...>)
# Takes every .cpp/.h of the current folder (and of the listed sub-folders).
# The sub-folders are listed lowest first: a file includes only headers of
# its own folder and of the folders before it (the include-direction test).
function(qel_add_library target)
  cmake_parse_arguments(A "" "" "DEPS;SUBDIRS" ${ARGN})
  if(A_SUBDIRS)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    list(JOIN A_SUBDIRS "," order)
    set_property(GLOBAL APPEND PROPERTY QEL_INCLUDE_LAYERS "${folder}=${order}")
  endif()
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(d IN LISTS A_SUBDIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  # A program's main beside its library belongs to the program alone.
  list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  if(NOT srcs)
    # A folder whose work has not started yet: the library exists all the
    # same, so that the libraries above it link it before its first file.
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/vide.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  qel_target_defaults(${target})
  qel_use_shared_pch(${target} LIBRARY)
  set_property(GLOBAL APPEND PROPERTY QEL_ALL_LIBS ${target})
endfunction()

# qel_add_tests(<library> [GUI] [DIR <folder>] [DEPS <libs...>])
# One executable from <folder>/tests/*.cpp (or from the DIR given, for a
# second library in the same folder). Suites whose name begins with
# "MariaDb" get the label "mariadb" and the private server fixture; the other
# tests of GUI libraries get "gui", the rest the library's name; suites
# beginning "Office" get "office" (they run LibreOffice).
function(qel_add_tests lib)
  cmake_parse_arguments(A "GUI" "DIR" "DEPS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR tests)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${A_DIR}/*.h)
  if(NOT srcs OR NOT TARGET ${lib})
    return()
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${srcs})
  if(A_GUI)
    target_link_libraries(${exe} PRIVATE ${lib} ${A_DEPS} qel_testsupport qel_testmain_gui)
  else()
    target_link_libraries(${exe} PRIVATE ${lib} ${A_DEPS} qel_testsupport qel_testmain)
  endif()
  qel_target_defaults(${exe})
  qel_use_shared_pch(${exe} TESTS)
  # One variable only: gtest_discover_tests flattens lists. The test mains
  # choose the offscreen platform themselves.
  set(env "QEL_MARIADB_ENV=${QEL_MARIADB_TEST_DIR}/server.env")
  # One label a test: gtest_discover_tests flattens list values. Listing
  # the tests runs the executable, which takes more than the default 5 s
  # on a busy machine: the build must not fail for that.
  set(label ${lib})
  if(A_GUI)
    set(label gui)
  endif()
  gtest_discover_tests(${exe}
    TEST_FILTER "-MariaDb*:*/MariaDb*:Office*:*/Office*"
    DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${label} ENVIRONMENT "${env}" TIMEOUT 300)
  # Suites beginning "Office" run LibreOffice (label office). Conversions
  # take turns on one profile: the tests run one at a time, so that none
  # waits out its turn behind the others.
  gtest_discover_tests(${exe}
    TEST_FILTER "Office*:*/Office*"
    DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS office ENVIRONMENT "${env}" TIMEOUT 300 RESOURCE_LOCK libreoffice)
  gtest_discover_tests(${exe}
    TEST_FILTER "MariaDb*:*/MariaDb*"
    DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS mariadb ENVIRONMENT "${env}" TIMEOUT 300 FIXTURES_REQUIRED mariadb)
endfunction()

# qel_add_locale_tests(<library> [MARIADB])
# The library's tests again under a German and a plain C locale of the C
# library: no number may follow how the host writes them.
function(qel_add_locale_tests lib)
  cmake_parse_arguments(A "MARIADB" "" "" ${ARGN})
  set(exe ${lib}_tests)
  if(NOT TARGET ${exe})
    return()
  endif()
  set(env "QEL_MARIADB_ENV=${QEL_MARIADB_TEST_DIR}/server.env")
  if(TARGET qel_bridge_locales)
    add_dependencies(${exe} qel_bridge_locales)
    set(env "${env};LOCPATH=${PROJECT_BINARY_DIR}/bridge/locales")
  endif()
  foreach(loc de_DE.UTF-8 C)
    add_test(NAME ${lib}.LC_ALL.${loc} COMMAND ${exe})
    set_tests_properties(${lib}.LC_ALL.${loc} PROPERTIES ENVIRONMENT "${env};LC_ALL=${loc}" TIMEOUT 600)
    if(A_MARIADB)
      set_tests_properties(${lib}.LC_ALL.${loc} PROPERTIES LABELS mariadb FIXTURES_REQUIRED mariadb)
    else()
      set_tests_properties(${lib}.LC_ALL.${loc} PROPERTIES LABELS ${lib})
    endif()
  endforeach()
endfunction()

# qel_add_include_check(): after every library, one test that fails when a
# file includes a sub-folder of its library listed after its own.
function(qel_add_include_check)
  get_property(layers GLOBAL PROPERTY QEL_INCLUDE_LAYERS)
  find_program(QEL_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(QEL_PYTHON3 python3 REQUIRED)
  add_test(NAME include-direction
           COMMAND ${QEL_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check-includes ${PROJECT_SOURCE_DIR} ${layers})
  set_tests_properties(include-direction PROPERTIES LABELS layout)
  # The check itself, on trees of planted includes.
  add_test(NAME include-direction.rules
           COMMAND ${QEL_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/tests/check_includes_test.py)
  set_tests_properties(include-direction.rules PROPERTIES LABELS layout)
  # No two libraries define a class of one name in one namespace.
  add_test(NAME class-names COMMAND ${QEL_PYTHON3} ${PROJECT_SOURCE_DIR}/scripts/check-class-names ${PROJECT_SOURCE_DIR})
  set_tests_properties(class-names PROPERTIES LABELS layout)
endfunction()
