# The sound generator reproduces its committed drop sounds byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME drop_sounds_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/sounds/make_sounds.py
                 --check)
set_tests_properties(drop_sounds_reproduced PROPERTIES LABELS content_art)
