# `courseware`: only what a session runs, so that `make run` opens the window without building the
# tests first: the four programs, the outside stand-ins, the window, the test driver (for the
# headless tour) and every data file of the run directory.
add_custom_target(courseware)
foreach(target tutorix modtour handson animview open ending play s zelvane-display zelvane-drive
               hzk16 pictures songs sounds animation)
  if(TARGET ${target})
    add_dependencies(courseware ${target})
  endif()
endforeach()
