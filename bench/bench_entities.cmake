# The entity benchmark: frame update passes and entity creation at scale (runtime_entity).
target_link_libraries(bench_entities PRIVATE runtime_entity system_memory)
