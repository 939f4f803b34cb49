// chess-test-pg-cluster start|stop HANDLE: the PostgreSQL cluster of a whole ctest run, started
// before the first test that needs it (a CTest fixture) and stopped after the last, so that
// each test case makes only a database instead of a cluster.
#include <cstdio>
#include <exception>
#include <string>

#include "backend/store/tests/pg_cluster.h"

int main(int argc, char** argv) {
    using chess::test::PgCluster;
    const std::string command = argc == 3 ? argv[1] : "";
    if (command != "start" && command != "stop") {
        std::fputs("usage: chess-test-pg-cluster start|stop HANDLE\n", stderr);
        return 2;
    }
    const std::string handle = argv[2];
    try {
        // A cluster an interrupted run left behind goes first.
        PgCluster::Stop(handle);
        if (command == "start") {
            PgCluster cluster = PgCluster::Start();
            cluster.Detach(handle);
            std::printf("test cluster at %s\n", cluster.Url("postgres").c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chess-test-pg-cluster: %s\n", e.what());
        return 1;
    }
    return 0;
}
