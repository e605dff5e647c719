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
set(ZORVANE_MANIFEST ${PROJECT_SOURCE_DIR}/res/windows/zorvane.manifest)
configure_file(res/windows/zorvane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zorvane.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zorvane.rc PROPERTIES
                            OBJECT_DEPENDS "${icon};${ZORVANE_MANIFEST}")
target_sources(zorvane PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zorvane.rc)
target_link_libraries(zorvane PRIVATE SDL2::SDL2main)
set_target_properties(zorvane PROPERTIES SUFFIX ".scr" WIN32_EXECUTABLE ON)

# After the link: the description pointed at (its symbol is still there to
# find), an unstripped copy kept beside the .scr for debugging
# (zorvane.debug.scr), the .scr stripped of its debugging sections and
# symbols, and its checksum set last.
find_program(ZORVANE_MINGW_NM ${ZORVANE_MINGW}-nm REQUIRED)
find_program(ZORVANE_MINGW_STRIP ${ZORVANE_MINGW}-strip REQUIRED)
find_program(PYTHON3 python3 REQUIRED)
add_custom_command(TARGET zorvane POST_BUILD
  COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/pe-description.py $<TARGET_FILE:zorvane>
          ${ZORVANE_MINGW_NM}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:zorvane>
          $<TARGET_FILE_DIR:zorvane>/zorvane.debug.scr
  COMMAND ${ZORVANE_MINGW_STRIP} --strip-all $<TARGET_FILE:zorvane>
  COMMAND ${PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/pe-checksum.py $<TARGET_FILE:zorvane>
  VERBATIM)

# The download: the .scr, a read-me, the licence and the changelog, the text
# files with Windows's line ends (older Notepad shows LF-only files as one line).
foreach(text README.txt=res/windows/README.txt LICENSE.txt=doc/copyright
             CHANGELOG.txt=doc/changelog)
  string(REPLACE "=" ";" text ${text})
  list(GET text 0 name)
  list(GET text 1 source)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} content)
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/download/${name} "${content}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/download/${name} DESTINATION .)
endforeach()
install(TARGETS zorvane RUNTIME DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME zorvane-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
