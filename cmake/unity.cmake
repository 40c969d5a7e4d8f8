# The CI builds compile the sources in batches (-DCMAKE_UNITY_BUILD=ON, set by scripts/ci-options.sh): each
# batch is one translation unit, so the precompiled header is loaded and the Qt headers parsed once per batch
# rather than once per file, which roughly halves the compile time on a two-core machine. The developer's build
# compiles file by file as before.
# A file joins a batch only if none of its file-local helpers (anonymous namespace, static) has the name of
# another file's. The files below keep such a name and are compiled on their own. When CI alone fails on a
# redefinition or an ambiguous name, give the helper a name of its own or add its file here.
set(kelva_unity_skip_src
  app/frmSplash.cpp
  export/codetables/codetableexport.cpp export/codetables/codetablewindow.cpp export/menu/exportmenu.cpp
  export/national/NationalWizard.cpp export/national/physiciantable.cpp export/predefined/layouts.cpp
  export/predefined/writers.cpp export/rules/csvlayout.cpp export/rules/exportrules.cpp
  export/session/tablefields.cpp
  main/frmMain_ascdrg.cpp main/frmMain_commands.cpp main/frmMain_grid.cpp main/frmMain_toolbar.cpp
  main/frmMain_views.cpp
  platform/forms/wiring.cpp platform/jet/DriverTable.cpp platform/jet/biff4.cpp platform/jet/xlsread.cpp
  reports/textreport.cpp
  schedules/frmSchedules.cpp schedules/schedulecommon.cpp
  search/crosswalkexport.cpp
  sessions/frmKelva.cpp
  tagging/TagCriteriaWindow.cpp tagging/frmTag_commands.cpp
  update/frmDataUpdate2.cpp)
set(kelva_unity_skip_tests
  export/test_codetables.cpp export/test_predefined_window.cpp export/test_sessioncsv.cpp export/test_zuzizavoz.cpp
  main/test_plimview.cpp main/test_toolbar.cpp main/test_views.cpp
  schedules/test_family_runs.cpp schedules/test_schedule_views.cpp
  search/test_findengine.cpp
  tagging/test_TagWindow.cpp
  update/test_codemerge.cpp
  userdata/test_importcsv.cpp userdata/test_importrows.cpp userdata/test_restore.cpp)

if(CMAKE_UNITY_BUILD)
  foreach(dir src tests)
    set(files "")
    foreach(file IN LISTS kelva_unity_skip_${dir})
      if(EXISTS ${PROJECT_SOURCE_DIR}/${dir}/${file})
        list(APPEND files ${PROJECT_SOURCE_DIR}/${dir}/${file})
      endif()
    endforeach()
    if(files)
      set_source_files_properties(${files} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endif()
# The test support library stays file by file: a test program that does not start the main window must be
# able to link its main without the started-program fixture, which needs the windows.
set_target_properties(kelva_testsupport PROPERTIES UNITY_BUILD OFF)
