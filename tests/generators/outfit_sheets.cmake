# The outfit generator reproduces its committed sheets, dying sheets, portraits and the outfit
# and corpse tables byte for byte (the modelled creatures' sheets filmed from their figures).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME outfit_sheets_reproduce
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/outfits/make_outfits.py
                 --check ${CMAKE_SOURCE_DIR})
set_tests_properties(outfit_sheets_reproduce PROPERTIES LABELS content_art)
