# The ground cover generator reproduces its committed pictures and table byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME world_cover_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/cover/make_cover.py --check)
set_tests_properties(world_cover_reproduced PROPERTIES LABELS content_art)
