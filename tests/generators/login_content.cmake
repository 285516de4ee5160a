# The login screens' pictures and tables: the generator reproduces the committed files byte for
# byte.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME login_content_reproduced
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/login/make.py --check)
