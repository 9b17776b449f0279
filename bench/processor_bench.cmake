# Included by bench/CMakeLists.txt: the block path of the shared plug-in code.
add_executable(processor_bench processor_bench.cpp BenchCounters.h)
target_link_libraries(processor_bench PRIVATE Quillon quillon_warnings benchmark::benchmark_main)
