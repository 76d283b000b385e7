# Self-check of the generated glyph ranges against FreeType's anti-aliased rendering.
# Included from tests/cpp/CMakeLists.txt; QV_GLYPH_DIR is set in the root CMakeLists.txt.
add_executable(glyphs_field_test ${CMAKE_CURRENT_LIST_DIR}/glyphs_field_test.cpp)
target_link_libraries(glyphs_field_test PRIVATE GTest::gtest_main PkgConfig::FREETYPE)
target_include_directories(glyphs_field_test PRIVATE ${PROJECT_SOURCE_DIR}/tools/glyphs)
target_compile_definitions(glyphs_field_test PRIVATE
  QV_GLYPH_DIR="${QV_GLYPH_DIR}" QV_GLYPH_FONT_DIR="${QV_GLYPH_FONT_DIR}")
add_dependencies(glyphs_field_test glyphs)
set_target_properties(glyphs_field_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME cpp/glyphs_field_test COMMAND glyphs_field_test)
set_tests_properties(cpp/glyphs_field_test PROPERTIES LABELS unit)
