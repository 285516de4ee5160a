# The names font and the HUD icons: the generator reproduces the committed files byte for byte,
# and the committed tables are whole.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME hud_content_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/hud/make.py --check)
add_test(NAME hud_content_checks
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/hud/test_hud.py)
