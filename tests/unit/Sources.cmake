# The unit tests every build runs, Linux and Windows alike (paths from this folder).
set(ZORVANE_UNIT_TEST_SOURCES)
foreach(test Balls Placement FrameTimer CommandLine Application MainForm ExitOnInput Keyboard Canvas
             Sprites Frame Face Display Scaler Backend Presenter Regions PointerRule)
  list(APPEND ZORVANE_UNIT_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}Test.cpp)
endforeach()
