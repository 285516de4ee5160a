# The world pieces generator reproduces its committed models and table byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME world_pieces_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/world/make_pieces.py --check)
set_tests_properties(world_pieces_reproduced PROPERTIES LABELS content_art)
