# The physics benchmark: the physics kit's scene and the physics backend's frame against plain
# Bullet (Debian: libbullet-dev, which the kit is built on) on the same scene.
target_link_libraries(bench_physics PRIVATE runtime_physics_physx tools_physics system_memory)
