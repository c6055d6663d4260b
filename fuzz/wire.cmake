# The targets over peers' messages (net_*) and the media readers (media_*), and the writer of their
# first corpus. Build and run (see scripts/fuzz_wire.sh):
#   CC=clang CXX=$PWD/fuzz/clang++-cp932 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
#     -DKRV_FUZZ=ON -DKRV_TESTS=OFF -DKRV_BENCH=OFF
#   cmake --build build-fuzz -j4 --target fuzz_wire
find_package(GTest REQUIRED)

# The game's message targets play against a small world made as the tests make it.
set(krv_wire_world_sources ${PROJECT_SOURCE_DIR}/tests/support/message_box_recorder.cpp)
set(krv_wire_message_targets chat rules pool orders alliance surrender map_transfer save_transfer)
foreach(kind IN LISTS krv_wire_message_targets)
  krv_fuzz_target(net_${kind} SOURCES net_${kind}.cpp ${krv_wire_world_sources} DEPENDS network engine world GTest::gtest)
endforeach()
krv_fuzz_target(net_session_hub SOURCES net_session_hub.cpp DEPENDS platform_net)
krv_fuzz_target(net_session_member SOURCES net_session_member.cpp DEPENDS platform_net)
krv_fuzz_target(media_bmp SOURCES media_bmp.cpp ${PROJECT_SOURCE_DIR}/tests/support/message_box_recorder.cpp DEPENDS framework)
krv_fuzz_target(media_wave SOURCES media_wave.cpp DEPENDS platform_media)
krv_fuzz_target(media_midi SOURCES media_midi.cpp DEPENDS platform_media)

add_executable(wire_seeds wire_seeds.cpp ${krv_wire_world_sources})
target_link_libraries(wire_seeds PRIVATE krv_options network engine world platform_net GTest::gtest)
set_target_properties(wire_seeds PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)

set(krv_wire_targets media_bmp media_wave media_midi net_session_hub net_session_member wire_seeds)
foreach(kind IN LISTS krv_wire_message_targets)
  list(APPEND krv_wire_targets net_${kind})
endforeach()
add_custom_target(fuzz_wire DEPENDS ${krv_wire_targets})
