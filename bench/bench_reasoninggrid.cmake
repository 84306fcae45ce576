# The reasoning grid benchmark: nearest-waypoint queries over a grid written by tools/aigrid,
# against a brute-force scan.
target_link_libraries(bench_reasoninggrid PRIVATE runtime_reasoninggrid tools_aigrid)
