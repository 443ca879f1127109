target_sources(qdcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdifValues.cpp ${CMAKE_CURRENT_LIST_DIR}/AdifValues.h
  ${CMAKE_CURRENT_LIST_DIR}/AdifWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/AdifWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/AdifReader.cpp ${CMAKE_CURRENT_LIST_DIR}/AdifReader.h
  ${CMAKE_CURRENT_LIST_DIR}/AdifImport.cpp ${CMAKE_CURRENT_LIST_DIR}/AdifImport.h
)
target_sources(qdui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AdifCommands.cpp ${CMAKE_CURRENT_LIST_DIR}/AdifCommands.h
  ${CMAKE_CURRENT_LIST_DIR}/TFormAdif.cpp ${CMAKE_CURRENT_LIST_DIR}/TFormAdif.h
)
