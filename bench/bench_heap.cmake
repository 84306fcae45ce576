# The heap benchmark measures the engine's default heap against glibc's malloc, jemalloc and
# mimalloc (Debian: libjemalloc-dev, libmimalloc-dev). Both peers export malloc and free
# themselves, so they are not linked (that would replace the process's allocator): the benchmark
# opens them with dlopen and calls their own entry points. Only it needs them.
target_link_libraries(bench_heap PRIVATE system_memory ${CMAKE_DL_LIBS})
find_library(VANTOR_JEMALLOC_LIBRARY NAMES libjemalloc.so.2 jemalloc)
find_library(VANTOR_MIMALLOC_LIBRARY NAMES libmimalloc.so.2 mimalloc)
if(VANTOR_JEMALLOC_LIBRARY)
  target_compile_definitions(bench_heap PRIVATE VANTOR_JEMALLOC_LIBRARY="${VANTOR_JEMALLOC_LIBRARY}")
endif()
if(VANTOR_MIMALLOC_LIBRARY)
  target_compile_definitions(bench_heap PRIVATE VANTOR_MIMALLOC_LIBRARY="${VANTOR_MIMALLOC_LIBRARY}")
endif()
