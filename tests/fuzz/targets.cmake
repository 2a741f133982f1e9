# Fuzz targets: one tamo_fuzz_target(...) per parser.
