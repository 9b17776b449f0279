# Included by bench/CMakeLists.txt: the editor's open time and refresh tick.
add_executable(editor_bench editor_bench.cpp)
target_link_libraries(editor_bench PRIVATE
    Quillon quillon_embedded_resources quillon_editor_art quillon_about_art quillon_art_2x quillon_warnings benchmark::benchmark)
