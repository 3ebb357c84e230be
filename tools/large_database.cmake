# orvane-bigdb: large generated databases, for the benchmarks.
add_executable(orvane-bigdb large_database.cpp)
target_link_libraries(orvane-bigdb PRIVATE orvane_dbtool)
