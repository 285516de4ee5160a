# The effect art generator reproduces its committed sheets and table byte for byte, and the table
# gives every effect, missile and aura kind a sheet that measures what its entry says.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME effect_art_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/effects/make_effects.py
                 --check)
set_tests_properties(effect_art_reproduced PROPERTIES LABELS content_art)
