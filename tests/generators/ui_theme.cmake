# The theme generator reproduces the committed data/ui/theme.json, and every text colour it
# writes passes the contrast rule the game applies when it loads the theme.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ui_theme_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/make_theme.py --check)
