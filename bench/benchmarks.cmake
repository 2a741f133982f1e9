# One tamo_benchmark(...) per program.
tamo_benchmark(bench_util SOURCES bench_util.cpp LIBS tamo_util)
tamo_benchmark(bench_archive SOURCES bench_archive.cpp LIBS tamo_resources)
