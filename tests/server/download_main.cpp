// The loopback downloads site as a program: serves the files of one folder (a release made by
// tools/release) on 127.0.0.1 until it is stopped.
//   download_server --root=DIR [--port=N]     prints "download_server: <url>" once listening

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "download_server.h"

int main(int argc, char** argv) {
    std::string root;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.substr(0, 7) == "--root=") {
            root = std::string(a.substr(7));
        } else if (a.substr(0, 7) == "--port=") {
            port = std::atoi(std::string(a.substr(7)).c_str());
        } else {
            std::fprintf(stderr, "download_server: unknown option %s\n", argv[i]);
            return 1;
        }
    }
    if (root.empty()) {
        std::fprintf(stderr, "download_server: --root=DIR is needed\n");
        return 1;
    }
    DownloadServer server(root, port);
    std::string problem;
    if (!server.start(&problem)) {
        std::fprintf(stderr, "download_server: %s\n", problem.c_str());
        return 1;
    }
    std::printf("download_server: %s\n", server.url().c_str());
    std::fflush(stdout);
    std::atomic<bool> running{true};
    server.serve(running);
    return 0;
}
