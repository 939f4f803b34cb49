# `cmake --install BUILD [--prefix PREFIX]`: the five programs into PREFIX/bin, the assets
# into PREFIX/share/chess-variant/assets (where an installed program looks for them), a
# desktop entry and icon for the app, and a system service unit for chess-backend.
include(GNUInstallDirs)

install(TARGETS chess-app chess-backend chess-match-server chess-bot chess-cli
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/chess-variant/assets
        PATTERN "CMakeLists.txt" EXCLUDE
        PATTERN "tests" EXCLUDE)

# The desktop entry and the unit name the installed programs, so they are written at install
# time, when the prefix (--prefix) is known.
install(CODE "
  set(CMAKE_INSTALL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/deploy/chess-app.desktop.in\"
                 \"${CMAKE_BINARY_DIR}/deploy/chess-app.desktop\" @ONLY)
  configure_file(\"${PROJECT_SOURCE_DIR}/deploy/chess-backend.service.in\"
                 \"${CMAKE_BINARY_DIR}/deploy/chess-backend.service\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/deploy/chess-app.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/pieces/King_frame.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME chess-variant.svg)
install(FILES ${CMAKE_BINARY_DIR}/deploy/chess-backend.service
        DESTINATION lib/systemd/system)
