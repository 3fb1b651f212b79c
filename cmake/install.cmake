# Installing the package as it was installed on DOS, split the Unix way: every program side by
# side in bin/ or ZELVANE_INSTALL_PROGRAMDIR (the command interpreter finds a child beside the
# running program), every data file in share/zelvane/ (the programs open them by bare name, so
# that is where they run), the `zelvane` command in bin/ that starts the launcher there, a
# desktop entry and an icon cut from the cover.
include(GNUInstallDirs)
set(ZELVANE_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zelvane)
# Some names are common ones (play, open, s: /usr/bin/play is sox's): installed where PATH
# reaches, they hide other programs, so a packager may keep them in a directory of their own.
set(ZELVANE_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "where the programs go, side by side (for example libexec/zelvane); the zelvane command is always in bin/")
set(install_build ${CMAKE_BINARY_DIR}/install)
set(install_sources ${CMAKE_CURRENT_LIST_DIR}/install)

# The four programs, the outside programs, the window and the test driver.  What a server runs
# (the courseware and zelvane-web, with the data below) is the install component `server`, which
# the image installs alone: `cmake --build B --target server && cmake --install B --component server`.
set(ZELVANE_INSTALLED_PROGRAMS)
set(ZELVANE_SERVER_PROGRAMS)
foreach(program tutorix modtour handson animview open ending play s zelvane-web zelvane-display zelvane-drive)
  if(NOT TARGET ${program})
    message(STATUS "install: ${program} is not part of this tree yet and will not be installed")
  elseif(program MATCHES "^zelvane-(display|drive)$")
    install(TARGETS ${program} RUNTIME DESTINATION ${ZELVANE_INSTALL_PROGRAMDIR})
    list(APPEND ZELVANE_INSTALLED_PROGRAMS ${program})
  else()
    install(TARGETS ${program} RUNTIME DESTINATION ${ZELVANE_INSTALL_PROGRAMDIR} COMPONENT server)
    list(APPEND ZELVANE_INSTALLED_PROGRAMS ${program})
    list(APPEND ZELVANE_SERVER_PROGRAMS ${program})
  endif()
endforeach()

# Every data file the programs read: the font, the pictures, the songs, the sounds, the animation.
install(DIRECTORY ${ZELVANE_RUN_DIR}/ DESTINATION ${ZELVANE_INSTALL_DATADIR} COMPONENT server
  FILES_MATCHING PATTERN "hzk16" PATTERN "*.dat" PATTERN "*.tdn" PATTERN "*.FLI")
add_custom_target(server)
foreach(target ${ZELVANE_SERVER_PROGRAMS} hzk16 pictures songs sounds animation)
  if(TARGET ${target})
    add_dependencies(server ${target})
  endif()
endforeach()

# The command finds the programs and the data from where it lies itself, so the installed tree
# can be moved.
function(zelvane_from_bin dir out)
  if(IS_ABSOLUTE ${dir})
    set(${out} ${dir} PARENT_SCOPE)
  else()
    file(RELATIVE_PATH relative ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${dir})
    if(relative STREQUAL "")
      set(relative .)
    endif()
    set(${out} ${relative} PARENT_SCOPE)
  endif()
endfunction()
zelvane_from_bin(${ZELVANE_INSTALL_DATADIR} ZELVANE_DATA_FROM_BIN)
zelvane_from_bin(${ZELVANE_INSTALL_PROGRAMDIR} ZELVANE_PROGRAMS_FROM_BIN)
configure_file(${install_sources}/zelvane.in ${install_build}/zelvane @ONLY)
install(PROGRAMS ${install_build}/zelvane DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry names the command by its full path, taken when installing (the prefix may
# be given to cmake --install).
install(CODE "
  set(ZELVANE_COMMAND \"${CMAKE_INSTALL_BINDIR}/zelvane\")
  if(NOT IS_ABSOLUTE \"\${ZELVANE_COMMAND}\")
    set(ZELVANE_COMMAND \"\${CMAKE_INSTALL_PREFIX}/\${ZELVANE_COMMAND}\")
  endif()
  set(applications \"${CMAKE_INSTALL_DATADIR}/applications\")
  if(NOT IS_ABSOLUTE \"\${applications}\")
    set(applications \"\${CMAKE_INSTALL_PREFIX}/\${applications}\")
  endif()
  # written straight into the prefix: installs that run at the same time never share a file
  message(STATUS \"Installing: \$ENV{DESTDIR}\${applications}/zelvane.desktop\")
  configure_file(\"${install_sources}/zelvane.desktop.in\" \"\$ENV{DESTDIR}\${applications}/zelvane.desktop\" @ONLY)
")

# The icon: the gold sphere of the cover, through netpbm.
find_program(ZELVANE_BMPTOPNM bmptopnm)
find_program(ZELVANE_PAMCUT pamcut)
find_program(ZELVANE_PAMSCALE pamscale)
find_program(ZELVANE_PNMTOPNG pnmtopng)
if(ZELVANE_BMPTOPNM AND ZELVANE_PAMCUT AND ZELVANE_PAMSCALE AND ZELVANE_PNMTOPNG AND TARGET pictures)
  set(icon ${install_build}/zelvane.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND sh -c "\"$0\" -quiet \"$4\" | \"$1\" -quiet -left 453 -top 152 -width 170 -height 170 | \"$2\" -quiet -xyfill 128 128 | \"$3\" -quiet > \"$5\""
      ${ZELVANE_BMPTOPNM} ${ZELVANE_PAMCUT} ${ZELVANE_PAMSCALE} ${ZELVANE_PNMTOPNG} ${ZELVANE_RUN_DIR}/cover.dat ${icon}
    DEPENDS ${ZELVANE_RUN_DIR}/cover.dat pictures
    COMMENT "Cutting the icon from the cover"
    VERBATIM)
  add_custom_target(zelvane_icon ALL DEPENDS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
else()
  message(WARNING "install: netpbm (bmptopnm, pamcut, pamscale, pnmtopng) not found: no icon")
endif()

# The test of the installed package installs this build: what it copies is built first.
if(TARGET install_tests)
  add_dependencies(install_tests ${ZELVANE_INSTALLED_PROGRAMS})
  target_compile_definitions(install_tests PRIVATE
    ZELVANE_INSTALL_PROGRAMDIR="${ZELVANE_INSTALL_PROGRAMDIR}"
    ZELVANE_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
    ZELVANE_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}")
  if(TARGET zelvane_icon)
    add_dependencies(install_tests zelvane_icon)
  endif()
endif()
