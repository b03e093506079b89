# Copies the program data into the program folder; run by the build as
#   cmake -DSOURCE=<data folder> -DDEST=<program folder> -P AssembleDist.cmake
# Data the programs only read is refreshed whenever it changed. The settings under user/
# belong to the player once installed (window size, graphics, sound): a settings file is copied only
# where none exists, so a rebuild never reverts what was changed there.
#
# The tools save into the program folder (a scene from the editor, a "Nature" file from the
# tuning windows). The build remembers what it installed (the manifest below): a data file
# that was changed in the program folder since then is left alone and named in the output,
# so a rebuild never wipes a designer's work. Copying it back into the source's data/ folder
# makes it the shipped version; deleting it takes the source's again.
if(NOT SOURCE OR NOT DEST)
  message(FATAL_ERROR "AssembleDist.cmake: SOURCE and DEST must be set")
endif()
set(manifest "${DEST}/.installed-data")

# name -> hash of the content the build last installed there.
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" entries)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^([0-9a-f]+) (.+)$")
      # Keyed by a hash of the name: a variable reference takes only some characters.
      string(MD5 key "${CMAKE_MATCH_2}")
      set("installed_${key}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

set(written "")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
foreach(name IN LISTS files)
  set(target "${DEST}/${name}")
  if(name MATCHES "^user/" AND EXISTS "${target}")
    continue()
  endif()
  file(MD5 "${SOURCE}/${name}" source_hash)
  string(MD5 key "${name}")
  set(installed_hash "${installed_${key}}")
  if(EXISTS "${target}")
    file(MD5 "${target}" target_hash)
    if(installed_hash AND NOT target_hash STREQUAL installed_hash AND NOT target_hash STREQUAL source_hash)
      # Changed since the build put it there: the user's work, kept as it is.
      message(NOTICE "Kept ${target}: changed in the program folder since the build installed it. "
                     "Copy it to ${SOURCE}/${name} to ship it, or delete it to take the source's.")
      string(APPEND written "${installed_hash} ${name}\n")
      continue()
    endif()
  endif()
  get_filename_component(folder "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${name}" "${target}" ONLY_IF_DIFFERENT)
  string(APPEND written "${source_hash} ${name}\n")
endforeach()

# Replaced in one step, so an interrupted build never leaves half a manifest.
file(WRITE "${manifest}.tmp" "${written}")
file(RENAME "${manifest}.tmp" "${manifest}")
