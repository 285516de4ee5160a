# The model generator reproduces its committed models byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME models_reproduce
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/models/make_models.py
                 --out ${CMAKE_BINARY_DIR}/models_check --compare ${CMAKE_SOURCE_DIR}/assets/models)
set_tests_properties(models_reproduce PROPERTIES LABELS content_art)
