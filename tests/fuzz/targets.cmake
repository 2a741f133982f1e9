# Fuzz targets: one tamo_fuzz_target(...) per parser.
tamo_fuzz_target(fuzz_settings_parser SOURCES fuzz_settings_parser.cpp LIBS tamo_files)
tamo_fuzz_target(fuzz_archive SOURCES fuzz_archive.cpp LIBS tamo_resources)
