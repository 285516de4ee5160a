# The 3D effect art generator reproduces its committed flipbook models, particle sheet and look
# entries byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME effects3d_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/effects3d/make_effects3d.py
                 --check)
set_tests_properties(effects3d_reproduced PROPERTIES LABELS content_art)
add_test(NAME effects3d_import_checks
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/effects3d/test_flipbook_import.py)
set_tests_properties(effects3d_import_checks PROPERTIES LABELS content_art)
