# The grid distance field benchmark: the AI's distance field job over a grid written by
# tools/aigrid, against a textbook binary-heap Dijkstra on the same links.
target_link_libraries(bench_grid_distance_field PRIVATE game_ai runtime_reasoninggrid tools_aigrid)
