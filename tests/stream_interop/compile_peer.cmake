# Compiles the interop peer into an assembly named Tumbrelix, version 1.0.0.0,
# so that BinaryFormatter names the library exactly as the game's writer does.
find_program(MCS mcs)
find_program(MONO mono)
if(NOT MCS OR NOT MONO)
  message(FATAL_ERROR "mono is not installed (mcs and mono are needed for the interop test): run scripts/setup")
endif()
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${MCS} -nologo -warnaserror -out:${OUT} ${SOURCES} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mcs could not compile the interop peer")
endif()
