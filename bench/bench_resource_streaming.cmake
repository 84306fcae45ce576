# The resource streaming benchmark reads packages that the package writer makes, through the
# resource streamer on both devices.
target_link_libraries(bench_resource_streaming PRIVATE runtime_resource tools_packagewriter)
