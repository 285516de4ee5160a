# The ground generator reproduces its committed materials and blend table byte for byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME world_ground_reproduced
         COMMAND sh -c "\"$0\" \"$1\" --out \"$2\" >/dev/null && diff -r \"$2\" \"$3\""
                 ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/ground/make_ground.py
                 ${CMAKE_BINARY_DIR}/world_ground_check ${CMAKE_SOURCE_DIR}/assets/world3d/ground)
set_tests_properties(world_ground_reproduced PROPERTIES LABELS content_art)
