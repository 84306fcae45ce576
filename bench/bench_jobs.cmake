# The job-queue benchmark measures against oneTBB (Debian: libtbb-dev); only it links TBB.
find_package(TBB REQUIRED)
target_link_libraries(bench_jobs PRIVATE runtime_core_jobs TBB::tbb)
