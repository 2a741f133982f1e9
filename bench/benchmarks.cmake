# One tamo_benchmark(...) per program.
tamo_benchmark(bench_util SOURCES bench_util.cpp LIBS tamo_util)
tamo_benchmark(bench_archive SOURCES bench_archive.cpp LIBS tamo_resources)
tamo_benchmark(bench_present SOURCES bench_present.cpp LIBS tamo_window)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
tamo_benchmark(bench_images SOURCES bench_images.cpp LIBS tamo_resources GIF::GIF PNG::PNG)
