# The remote-call decoder's fuzz target. The sanitizer build of the tests runs it for a bounded
# number of inputs (CHESS_FUZZ=ON builds it in any build). It needs clang's libFuzzer, so its
# few sources are compiled by clang even when the rest of the build uses another compiler.
find_program(CHESS_CLANGXX NAMES clang++ clang++-14)
if((CHESS_FUZZ OR CHESS_SANITIZE) AND CHESS_CLANGXX)
  set(root ${PROJECT_SOURCE_DIR})
  file(GLOB net_sources CONFIGURE_DEPENDS ${root}/platform/net/*.cpp)
  file(GLOB wire_sources CONFIGURE_DEPENDS ${root}/match/wire/*.cpp)
  file(GLOB text_sources CONFIGURE_DEPENDS ${root}/platform/text/*.cpp)
  set(fuzz_sources ${CMAKE_CURRENT_LIST_DIR}/remote_calls_fuzz.cpp ${net_sources} ${wire_sources}
      ${text_sources}
      ${root}/platform/log/log.cpp ${root}/platform/schedule/scheduler.cpp
      ${root}/platform/schedule/clock.cpp ${root}/data/enums.cpp)
  file(GLOB fuzz_headers CONFIGURE_DEPENDS ${root}/platform/net/*.h ${root}/match/wire/*.h
       ${root}/data/*.h ${root}/platform/log/*.h ${root}/platform/schedule/*.h
       ${root}/platform/text/*.h)
  set(fuzz_exe ${CMAKE_BINARY_DIR}/fuzz/remote_calls_fuzz)
  add_custom_command(
    OUTPUT ${fuzz_exe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${CHESS_CLANGXX} -std=c++20 -O1 -g -fno-omit-frame-pointer
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I${root}
            ${fuzz_sources} ${ENET_LDFLAGS} -o ${fuzz_exe}
    DEPENDS ${fuzz_sources} ${fuzz_headers}
    COMMENT "Building the remote-call decoder's fuzz target with clang"
    VERBATIM)
  add_custom_target(remote_calls_fuzz ALL DEPENDS ${fuzz_exe})
  add_test(NAME RemoteCallsFuzz
           COMMAND ${fuzz_exe} -runs=100000 -seed=1 -max_len=600 -max_total_time=300
                   -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz/)
endif()
