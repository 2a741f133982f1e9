# Fuzz targets: one tamo_fuzz_target(...) per parser.
tamo_fuzz_target(fuzz_settings_parser SOURCES fuzz_settings_parser.cpp LIBS tamo_files)
tamo_fuzz_target(fuzz_archive SOURCES fuzz_archive.cpp LIBS tamo_resources)
# One per image decoder; each writes its input to a file and loads it.
tamo_fuzz_target(fuzz_png SOURCES fuzz_png.cpp LIBS tamo_resources)
tamo_fuzz_target(fuzz_gif SOURCES fuzz_gif.cpp LIBS tamo_resources)
tamo_fuzz_target(fuzz_tga SOURCES fuzz_tga.cpp LIBS tamo_resources)
tamo_fuzz_target(fuzz_jpeg SOURCES fuzz_jpeg.cpp LIBS tamo_resources)
tamo_fuzz_target(fuzz_j2k SOURCES fuzz_j2k.cpp LIBS tamo_resources)
target_compile_definitions(fuzz_j2k PRIVATE TAMO_GAME_DIR="${TAMO_GAME_DIR}")
add_dependencies(fuzz_j2k tamo_j2k_codec)
tamo_fuzz_target(fuzz_dialog_template SOURCES fuzz_dialog_template.cpp LIBS tamo_window)
tamo_fuzz_target(fuzz_font_description SOURCES fuzz_font_description.cpp LIBS tamo_graphics)
tamo_fuzz_target(fuzz_demo_file SOURCES fuzz_demo_file.cpp LIBS tamo_app)
