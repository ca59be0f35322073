# Command bodies that touch files and the network: the HTTP helper, the
# offline audio cache, the content store and the translation proxy.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(simdjson REQUIRED)

add_library(nurvela_services STATIC
  host/files/files.cpp
  host/net/http.cpp
  host/audio/remoteHosts.cpp
  host/audio/audioCache.cpp
)
target_include_directories(nurvela_services PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(nurvela_services
  PUBLIC nlohmann_json::nlohmann_json
  PRIVATE CURL::libcurl OpenSSL::SSL OpenSSL::Crypto simdjson::simdjson)
target_compile_options(nurvela_services PRIVATE -Wall -Wextra)
