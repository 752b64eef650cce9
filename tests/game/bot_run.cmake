# A bot game headless, then its save read by .NET's BinaryFormatter, then a
# restart from that save: the restarted game must hold the same balls.
#   -DGAME=tumbrelix -DREADER=Tumbrelix.exe -DDIR=work folder -DSECONDS=game time
find_program(MONO mono REQUIRED)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(save ${DIR}/KELPSAV_V1_alpha_320.sgs)

execute_process(COMMAND ${GAME} --headless --autoplay --scene 1 --seed 3 --seconds ${SECONDS}
                        --data-dir ${DIR} --report ${DIR}/played.json
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the bot run failed (${status}):\n${out}\n${err}")
endif()
file(READ ${DIR}/played.json played)
string(JSON merges GET "${played}" merges)
if(merges LESS 10)
  message(FATAL_ERROR "the bot merged only ${merges} times in ${SECONDS} s:\n${played}")
endif()

execute_process(COMMAND ${MONO} ${READER} ${save} RESULT_VARIABLE status OUTPUT_VARIABLE saved ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${err}")
endif()
string(REGEX MATCH "balls ([0-9]+)" _ "${saved}")
set(saved_balls ${CMAKE_MATCH_1})
if(saved_balls LESS 1)
  message(FATAL_ERROR "the save holds no ball:\n${saved}")
endif()

# One frame of a new launch: the board is rebuilt from the file before it runs.
execute_process(COMMAND ${GAME} --headless --scene 1 --frames 1 --data-dir ${DIR} --report ${DIR}/restarted.json
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the restart failed (${status}):\n${out}\n${err}")
endif()
file(READ ${DIR}/restarted.json restarted)
string(JSON balls GET "${restarted}" balls)
if(NOT balls EQUAL saved_balls)
  message(FATAL_ERROR "the save holds ${saved_balls} balls, the restarted game ${balls}")
endif()
execute_process(COMMAND ${MONO} ${READER} ${save} OUTPUT_VARIABLE resaved)
if(NOT resaved STREQUAL saved)
  message(FATAL_ERROR "the restart wrote back another board:\n${saved}\n---\n${resaved}")
endif()
message(STATUS "${merges} merges in ${SECONDS} s; ${saved_balls} balls saved, read by BinaryFormatter and restored")
