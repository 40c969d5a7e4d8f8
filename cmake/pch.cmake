# Precompiled headers: the Qt and standard headers nearly every file includes are parsed once instead of once
# per file, which is most of the compile time of a Qt file.
#   kelva_precompile(<target> CORE|WIDGETS|TEST)
# The first target of a level in a folder builds the header; the later ones of that level and folder take it
# over (REUSE_FROM), since they compile with the same flags and definitions: one header for all the test
# programs rather than one each.
set(kelva_pch_core <QString> <QStringList> <QByteArray> <QVariant> <QFile> <QDir> <QFileInfo> <QDateTime>
  <vector> <map> <memory> <functional> <optional> <algorithm>)
set(kelva_pch_widgets ${kelva_pch_core} <QWidget> <QApplication> <QLabel> <QPushButton> <QLineEdit> <QComboBox>
  <QGroupBox> <QCheckBox> <QRadioButton> <QSignalBlocker> <QPointer>)
# The tests' header also holds how their failures show the program's texts (tests/support/QtTextPrinting.h), which
# every test file is to see.
set(kelva_pch_test ${kelva_pch_widgets} <QTemporaryDir> <QTest> <gtest/gtest.h>
  "${PROJECT_SOURCE_DIR}/tests/support/QtTextPrinting.h")

function(kelva_precompile target level)
  get_directory_property(owner KELVA_PCH_${level})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    return()
  endif()
  set_directory_properties(PROPERTIES KELVA_PCH_${level} ${target})
  if(level STREQUAL "CORE")
    target_precompile_headers(${target} PRIVATE ${kelva_pch_core})
  elseif(level STREQUAL "WIDGETS")
    target_precompile_headers(${target} PRIVATE ${kelva_pch_widgets})
  else()
    target_precompile_headers(${target} PRIVATE ${kelva_pch_test})
  endif()
endfunction()
