# The serialization benchmark loads one document as a BIN1 image and as JSON text with the
# serializer module, and the same text with simdjson and nlohmann-json (Debian: libsimdjson-dev,
# nlohmann-json3-dev).
find_package(simdjson REQUIRED)
find_package(nlohmann_json REQUIRED)
target_link_libraries(bench_serialization PRIVATE system_serializer system_io simdjson::simdjson
                                                  nlohmann_json::nlohmann_json)
