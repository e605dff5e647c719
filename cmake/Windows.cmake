# The Windows saver: zorvane.scr, a GUI program with the resources Windows's
# screen saver settings read, and the download (cpack -G ZIP).

# The icon, made on the build machine from the same code as the window's icon.
find_program(ZORVANE_HOST_CXX NAMES c++ g++ REQUIRED)
set(icon ${CMAKE_CURRENT_BINARY_DIR}/zorvane.ico)
add_custom_command(
  OUTPUT ${icon}
  COMMAND ${ZORVANE_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}
          ${PROJECT_SOURCE_DIR}/tools/MakeIcon.cpp ${PROJECT_SOURCE_DIR}/res/Icon.cpp
          -o ${CMAKE_CURRENT_BINARY_DIR}/make-icon
  COMMAND ${CMAKE_CURRENT_BINARY_DIR}/make-icon ${icon}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/MakeIcon.cpp ${PROJECT_SOURCE_DIR}/res/Icon.cpp
          ${PROJECT_SOURCE_DIR}/res/Icon.h
  VERBATIM)
set(ZORVANE_ICO ${icon})
configure_file(res/windows/zorvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zorvane.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zorvane.rc PROPERTIES OBJECT_DEPENDS ${icon})
target_sources(zorvane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zorvane.rc)
target_link_libraries(zorvane PRIVATE SDL2::SDL2main)
set_target_properties(zorvane PROPERTIES SUFFIX ".scr" WIN32_EXECUTABLE ON)

find_program(ZORVANE_MINGW_NM ${ZORVANE_MINGW}-nm REQUIRED)
find_program(PYTHON3 python3 REQUIRED)
add_custom_command(TARGET zorvane POST_BUILD
  COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/pe-description.py $<TARGET_FILE:zorvane>
          ${ZORVANE_MINGW_NM}
  VERBATIM)

# The download: the .scr, a read-me, the licence and the changelog.
install(TARGETS zorvane RUNTIME DESTINATION .)
install(FILES res/windows/README.txt DESTINATION .)
install(FILES doc/copyright DESTINATION . RENAME LICENSE.txt)
install(FILES doc/changelog DESTINATION . RENAME CHANGELOG.txt)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zorvane-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
