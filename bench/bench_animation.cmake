# The animation benchmark: one frame of 500 network instances through the morpheme mediator on the
# job queue's workers, with skinning palettes (the sample content of tools/animation).
target_link_libraries(bench_animation PRIVATE runtime_morpheme runtime_animation tools_animation runtime_core_jobs
                                              runtime_resource)
