// kyrtavo-serve [--port N] [FOLDER]: serves the page on 127.0.0.1 for a browser and for the
// browser tests, from FOLDER or, without one, from the asset store built into it (the same bytes
// the desktop window shows). The first line of standard output is the address, written as soon as
// the port is bound, so a caller can start it with --port 0 and read where it listens.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <httplib.h>

#include "asset_path.h"
#include "asset_store.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultPort = 8719;

int usage() {
  std::cerr << "Χρήση: kyrtavo-serve [--port N] [ΦΑΚΕΛΟΣ]\n"
               "Σερβίρει το περιβάλλον στη διεύθυνση http://127.0.0.1:N/ (προεπιλογή: θύρα "
            << kDefaultPort << "· --port 0 διαλέγει ελεύθερη θύρα), από τον ΦΑΚΕΛΟ ή, χωρίς "
               "φάκελο, από τα αρχεία της σελίδας που περιέχει το ίδιο.\n";
  return 2;
}

std::optional<int> parsePort(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  int port = std::stoi(text);
  if (port > 65535) return std::nullopt;
  return port;
}

// The reason a port could not be bound, asked of the system directly since the server library
// reports only success or failure.
int bindError(int port) {
  int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return errno;
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int error = ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
  ::close(sock);
  return error;
}

using Answerer = std::function<std::optional<kuv::assets::Asset>(std::string_view target)>;

std::optional<std::string> readFile(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  std::string folder;
  bool folderGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> portText;
    if (arg == "--port" && i + 1 < argc) portText = argv[++i];
    else if (arg.rfind("--port=", 0) == 0) portText = arg.substr(7);
    else if (arg == "-h" || arg == "--help") return usage(), 0;
    else if (!arg.empty() && arg[0] == '-') return usage();
    else if (folderGiven) return usage();
    else folder = arg, folderGiven = true;
    if (portText) {
      auto parsed = parsePort(*portText);
      if (!parsed) {
        std::cerr << "kyrtavo-serve: μη έγκυρη θύρα «" << *portText << "» (από 0 έως 65535)\n";
        return 2;
      }
      port = *parsed;
    }
  }
  Answerer answer;
  if (folderGiven) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      std::cerr << "kyrtavo-serve: ο φάκελος «" << folder << "» δεν υπάρχει\n";
      return 2;
    }
    // Read at every request, so a rebuilt page is served without a restart.
    answer = [root = fs::absolute(folder, error)](std::string_view target) -> std::optional<kuv::assets::Asset> {
      std::string_view path = kuv::assets::requestPath(target);
      if (!kuv::assets::isContainedPath(path)) return std::nullopt;
      auto bytes = readFile(root / fs::path(path.substr(1)));
      if (!bytes) return std::nullopt;
      return kuv::assets::Asset{std::move(*bytes), kuv::assets::mediaType(path)};
    };
  } else {
    if (kuv::assets::pageStore().empty()) {
      std::cerr << "kyrtavo-serve: δεν περιέχει τη σελίδα· χτίστε την με scripts/build-web και μετά "
                   "ξανά το kyrtavo-serve, ή δώστε φάκελο\n";
      return 2;
    }
    answer = [](std::string_view target) { return kuv::assets::serveStored(kuv::assets::pageStore(), target); };
  }

  std::signal(SIGPIPE, SIG_IGN);
  httplib::Server server;
  // Address reuse lets a restarted server take its port back at once; the library's default
  // (port sharing) would let two servers bind the same port without noticing.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    auto asset = answer(request.path);
    if (!asset) {
      response.status = 404;
      response.set_content("Δεν βρέθηκε\n", "text/plain; charset=utf-8");
      return;
    }
    response.set_content(std::move(asset->bytes), std::string(asset->mediaType));
  });

  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) port = 0;
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -port;
  }
  if (port <= 0) {
    int reason = port < 0 ? bindError(-port) : 0;
    if (reason == EADDRINUSE)
      std::cerr << "kyrtavo-serve: η θύρα " << -port
                << " είναι ήδη σε χρήση· δώστε άλλη με --port N ή --port 0 για οποιαδήποτε ελεύθερη\n";
    else
      std::cerr << "kyrtavo-serve: δεν ήταν δυνατό να ανοίξει θύρα στο 127.0.0.1"
                << (reason ? std::string(" (") + std::strerror(reason) + ")" : std::string()) << "\n";
    return 2;
  }
  std::cout << "http://127.0.0.1:" << port << "/" << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
