# Precompiled headers shared between targets. GoogleTest's and Qt's headers are
# most of the compile time of a test or a dialog file; each set is compiled once
# per tree, in a target of its own, and every target of the same kind reuses it.
# A header compiled with other flags than its user's is refused by the compiler
# (-Winvalid-pch is an error here), so a mismatch fails the build loudly
# instead of quietly compiling everything from source again.
#
# quillo_apply_precompiled_headers() runs once after every folder is added and
# gives each target its set:
#   quillo_test_pch  GoogleTest tests (quillo_add_test) that do not use Qt
#   quillo_qt_pch    every other target that uses Qt Widgets: dialogs, icons and
#                    the Qt Test programs (quillo_add_qt_test)
# Qt Test's own header stays out: it reads each test's QT_TESTCASE_BUILDDIR.
# GoogleTest tests that also use Qt keep their own compile (there are two).
option(QUILLO_PCH "Share precompiled GoogleTest and Qt headers between targets" ON)

set(QUILLO_PCH_STANDARD <algorithm> <cstdint> <cstring> <filesystem> <functional> <map>
    <memory> <string> <vector>)
set(QUILLO_PCH_QT <QApplication> <QDialog> <QFileDialog> <QFileInfo> <QImage> <QLabel>
    <QLineEdit> <QMenu> <QMessageBox> <QPainter> <QPushButton> <QString> <QTimer> <QWidget>)

# quillo_make_pch(name HEADERS headers... LIBS libs... OPTIONS options...)
function(quillo_make_pch name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's own object.\n")
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# Whether target (or anything it links, however deep) links lib.
function(quillo_links_to target lib out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue AND NOT found)
    list(POP_FRONT queue item)
    if(item MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(type ${item} TYPE)
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND queue ${links})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND queue ${links})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quillo_apply_precompiled_headers)
  if(NOT QUILLO_PCH)
    return()
  endif()
  quillo_directory_targets(${PROJECT_SOURCE_DIR} targets)
  # Qt's imported targets belong to the folders that found Qt; the headers'
  # own targets need them here too.
  find_package(Qt6 QUIET COMPONENTS Widgets Test)
  set(qt_widgets "")
  if(TARGET Qt6::Widgets)
    set(qt_widgets Qt6::Widgets)
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$" OR target MATCHES "_pch$")
      continue()
    endif()
    get_target_property(kind ${target} QUILLO_TEST_KIND)
    set(uses_qt FALSE)
    if(qt_widgets)
      quillo_links_to(${target} ${qt_widgets} uses_qt)
    endif()
    set(pch "")
    if(kind STREQUAL "gtest" AND NOT uses_qt)
      if(NOT TARGET quillo_test_pch)
        quillo_make_pch(quillo_test_pch HEADERS <gtest/gtest.h> ${QUILLO_PCH_STANDARD}
          LIBS GTest::gtest OPTIONS ${QUILLO_TEST_OPTIONS})
      endif()
      set(pch quillo_test_pch)
    elseif(kind STREQUAL "qt" OR (NOT kind AND uses_qt))
      if(NOT TARGET quillo_qt_pch)
        quillo_make_pch(quillo_qt_pch HEADERS ${QUILLO_PCH_QT} ${QUILLO_PCH_STANDARD}
          LIBS Qt6::Widgets)
      endif()
      set(pch quillo_qt_pch)
    endif()
    if(pch)
      target_precompile_headers(${target} REUSE_FROM ${pch})
      target_compile_options(${target} PRIVATE -Werror=invalid-pch)
    endif()
  endforeach()
endfunction()
