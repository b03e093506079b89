# Copies the program data into the program folder; run by the build as
#   cmake -DSOURCE=<data folder> -DDEST=<program folder> -P AssembleDist.cmake
# Data the programs only read is refreshed whenever it changed. The settings under user/
# belong to the player once installed (window size, graphics, sound): a settings file is copied only
# where none exists, so a rebuild never reverts what was changed there.
if(NOT SOURCE OR NOT DEST)
  message(FATAL_ERROR "AssembleDist.cmake: SOURCE and DEST must be set")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(name IN LISTS files)
  set(target "${DEST}/${name}")
  if(name MATCHES "^user/" AND EXISTS "${target}")
    continue()
  endif()
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${name}" "${target}" ONLY_IF_DIFFERENT)
endforeach()
