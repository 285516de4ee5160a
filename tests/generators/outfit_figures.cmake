# The figure generator reproduces its committed models, masks, palettes and the outfit table's
# models section.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME outfit_figures_reproduce
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/models/make_outfit_figures.py
                 --out ${CMAKE_BINARY_DIR}/outfit_figures_check --compare ${CMAKE_SOURCE_DIR})
set_tests_properties(outfit_figures_reproduce PROPERTIES LABELS content_art)
