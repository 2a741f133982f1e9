# One tamo_benchmark(...) per program.
