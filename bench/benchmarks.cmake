# One tamo_benchmark(...) per program.
tamo_benchmark(bench_util SOURCES bench_util.cpp LIBS tamo_util)
tamo_benchmark(bench_archive SOURCES bench_archive.cpp LIBS tamo_resources)
tamo_benchmark(bench_present SOURCES bench_present.cpp LIBS tamo_window)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
tamo_benchmark(bench_images SOURCES bench_images.cpp LIBS tamo_resources GIF::GIF PNG::PNG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAMO_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
tamo_benchmark(bench_images_draw SOURCES bench_images_draw.cpp LIBS tamo_graphics PkgConfig::TAMO_PIXMAN)
tamo_benchmark(bench_display SOURCES bench_display.cpp
    LIBS tamo_graphics tamo_display tamo_window PkgConfig::TAMO_PIXMAN)
tamo_benchmark(bench_edit SOURCES bench_edit.cpp LIBS tamo_widgets tamo_app tamo_graphics)
tamo_benchmark(bench_render3d SOURCES bench_render3d.cpp
    LIBS tamo_graphics tamo_display tamo_window PkgConfig::TAMO_PIXMAN)
