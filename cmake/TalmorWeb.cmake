# The player for the browser (configured with emcmake by scripts/web.sh): the libraries
# come from TALMOR_WEB_PREFIX, built there once from Debian's sources; the desktop's
# platform units are swapped for the page's ones in src/device/web/.
if(NOT TALMOR_WEB_PREFIX)
  message(FATAL_ERROR "TALMOR_WEB_PREFIX: the folder of the libraries built for the web (scripts/web.sh)")
endif()
if(NOT TALMOR_WEB_GAME)
  message(FATAL_ERROR "TALMOR_WEB_GAME: the built game folder to package with the page")
endif()

# C++ exceptions are the frame loop's control flow (soft reset, leaving a battle).
add_compile_options(-fexceptions -O2)
add_link_options(-fexceptions -O2)

foreach(lib z png16 freetype SDL2 sndfile)
  add_library(web_${lib} STATIC IMPORTED)
  set_target_properties(web_${lib} PROPERTIES IMPORTED_LOCATION ${TALMOR_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()

file(GLOB_RECURSE TALMOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
# No FFmpeg and no FluidSynth in the page: their units give way to the page's own.
list(FILTER TALMOR_SOURCES EXCLUDE REGEX
  ".*/src/device/(OrlithPlatformDesktop|OrlithMovie|OrlithMovieWriter|MidiSynth)\\.cpp$")
list(FILTER TALMOR_SOURCES EXCLUDE REGEX ".*/src/device/movie/.*")
add_executable(talmor-web ${TALMOR_SOURCES})
set_target_properties(talmor-web PROPERTIES OUTPUT_NAME talmor SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
target_include_directories(talmor-web PRIVATE ${CMAKE_SOURCE_DIR}/src
  ${TALMOR_WEB_PREFIX}/include ${TALMOR_WEB_PREFIX}/include/freetype2 ${TALMOR_WEB_PREFIX}/include/SDL2)
target_compile_definitions(talmor-web PRIVATE TALMOR_VERSION="${PROJECT_VERSION}")
target_link_libraries(talmor-web PRIVATE web_SDL2 web_freetype web_png16 web_sndfile web_z)

# The game, the fonts and (for MIDI music) the soundfont, packaged beside the program.
set(TALMOR_WEB_FONTS /usr/share/fonts/X11/misc)
# (SHELL: keeps CMake from merging the repeated --preload-file into one.)
set(TALMOR_WEB_PACKAGE
  "SHELL:--preload-file ${TALMOR_WEB_GAME}@/games/demo"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/games/demo/walkthrough.txt@/inputs/walkthrough.txt")
foreach(font shnm6x12a.pcf.gz shnm6x12r.pcf.gz shnmk12.pcf.gz shnmk12min.pcf.gz)
  if(EXISTS ${TALMOR_WEB_FONTS}/${font})
    list(APPEND TALMOR_WEB_PACKAGE "SHELL:--preload-file ${TALMOR_WEB_FONTS}/${font}@${TALMOR_WEB_FONTS}/${font}")
  endif()
endforeach()

set(TALMOR_WEB_SOUNDFONT /usr/share/sounds/sf2/default-GM.sf2)
if(EXISTS ${TALMOR_WEB_SOUNDFONT})
  get_filename_component(soundfont ${TALMOR_WEB_SOUNDFONT} REALPATH)
  list(APPEND TALMOR_WEB_PACKAGE "SHELL:--preload-file ${soundfont}@${TALMOR_WEB_SOUNDFONT}")
endif()

target_link_options(talmor-web PRIVATE
  # The frame loop's waits suspend the program and give the browser its turn.
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=1048576
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMODULARIZE=1 -sEXPORT_NAME=createTalmor -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS']"
  ${TALMOR_WEB_PACKAGE})

# The page itself.
foreach(file index.html talmor-page.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/site/${file} COPYONLY)
endforeach()
