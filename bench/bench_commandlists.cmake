# The command-list benchmark: 2,000 lightweight characters posed by an animation library's command
# lists on the job queue's workers, against a plain copy of the key frames they read (the sample
# content of tools/animation).
target_link_libraries(bench_commandlists PRIVATE runtime_morpheme runtime_animation runtime_entity tools_animation
                                                 runtime_core_jobs runtime_resource system_morpheme)
