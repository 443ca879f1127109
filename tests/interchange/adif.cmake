qd_add_logic_test(tst_adif ${CMAKE_CURRENT_LIST_DIR}/tst_adif.cpp)
qd_add_test(tst_adifcommands ${CMAKE_CURRENT_LIST_DIR}/tst_adifcommands.cpp)
qd_add_logic_test(tst_adifinterop ${CMAKE_CURRENT_LIST_DIR}/tst_adifinterop.cpp)
target_compile_definitions(tst_adifinterop PRIVATE QD_ADIF_READER_DIR="${CMAKE_CURRENT_LIST_DIR}/adifreader")
