# The item art generator reproduces its committed pictures and tables byte for byte, and the
# tables give every item type of the default world its pictures.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME item_art_reproduces
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/items/check_item_art.py
                 reproduces)
add_test(NAME item_art_covers_items
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/items/check_item_art.py
                 covers)
set_tests_properties(item_art_reproduces item_art_covers_items PROPERTIES LABELS content_art)
