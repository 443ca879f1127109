qd_add_logic_test(tst_adif ${CMAKE_CURRENT_LIST_DIR}/tst_adif.cpp)
qd_add_test(tst_adifcommands ${CMAKE_CURRENT_LIST_DIR}/tst_adifcommands.cpp)
