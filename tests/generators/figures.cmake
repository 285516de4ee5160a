# The figure generator reproduces its committed models, masks, palettes and the outfit table's
# models section.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME figures_reproduce
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/models/make_figures.py
                 --out ${CMAKE_BINARY_DIR}/figures_check --compare ${CMAKE_SOURCE_DIR})
set_tests_properties(figures_reproduce PROPERTIES LABELS content_art)
