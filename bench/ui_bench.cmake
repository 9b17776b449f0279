# Included by bench/CMakeLists.txt: paints of the editor's components with JUCE's software renderer.
add_executable(ui_bench ui_bench.cpp BenchCounters.h)
target_link_libraries(ui_bench PRIVATE Quillon quillon_warnings benchmark::benchmark)
target_include_directories(ui_bench PRIVATE ${PROJECT_SOURCE_DIR}/ui)
