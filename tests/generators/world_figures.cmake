# The figures and plates generator reproduces its committed pictures and tables byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME world_figures_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/world/make_figures.py --check)
set_tests_properties(world_figures_reproduced PROPERTIES LABELS content_art)
