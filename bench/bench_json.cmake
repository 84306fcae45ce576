# The JSON benchmark reads with the serializer module and measures it against simdjson and
# nlohmann-json (Debian: libsimdjson-dev, nlohmann-json3-dev), which only it links.
find_package(simdjson REQUIRED)
find_package(nlohmann_json REQUIRED)
target_link_libraries(bench_json PRIVATE system_serializer simdjson::simdjson nlohmann_json::nlohmann_json)
