# The navigation benchmark: the pathfinder on a navmesh baked by tools/navmesh, against Detour on
# the same tiles (Debian: librecast-dev; only this benchmark and the baking tool link it).
target_link_libraries(bench_navigation PRIVATE tools_navmesh runtime_pathfinder runtime_entity runtime_resource
                                               game_main_aientities)
