target_sources(qdcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CabrilloWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/CabrilloWriter.h
  ${CMAKE_CURRENT_LIST_DIR}/PrintLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/PrintLayout.h
)
target_sources(qdui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CabrilloWizard.cpp ${CMAKE_CURRENT_LIST_DIR}/CabrilloWizard.h
  ${CMAKE_CURRENT_LIST_DIR}/TForm1.cpp ${CMAKE_CURRENT_LIST_DIR}/TForm1.h
  ${CMAKE_CURRENT_LIST_DIR}/TForm2.cpp ${CMAKE_CURRENT_LIST_DIR}/TForm2.h
  ${CMAKE_CURRENT_LIST_DIR}/TForm3.cpp ${CMAKE_CURRENT_LIST_DIR}/TForm3.h
  ${CMAKE_CURRENT_LIST_DIR}/LogPrinter.cpp ${CMAKE_CURRENT_LIST_DIR}/LogPrinter.h
)
