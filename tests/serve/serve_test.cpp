// kyrtavo-serve as its callers use it: started with --port 0, its address read from the first
// line of its output, then asked with raw HTTP requests (no client-side path clean-up).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
// The current environment, passed to posix_spawn so the server inherits it.
extern char** environ;

namespace {

// A spawned child and the read ends of the pipes carrying its standard output and error, each -1
// until spawn fills them.
struct Process {
  pid_t pid = -1;
  int out = -1, err = -1;
};

// Starts args[0] by path, since posix_spawn does not search PATH, with stdout and stderr sent into
// two new pipes. The child closes the read ends and the parent closes the write ends. Reading then
// returns end-of-file once the child has closed its streams.
Process spawn(const std::vector<std::string>& args) {
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<char*> argv;
  // posix_spawn takes non-const char pointers; they point into args, which outlives the call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Process p;
  EXPECT_EQ(posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(err[1]);
  p.out = out[0];
  p.err = err[0];
  return p;
}

// Reads one byte at a time up to the newline, which is dropped, so nothing past the first line is
// taken from the pipe. If end-of-file comes first, it returns what was read.
std::string readLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Reads until end-of-file or a read error, so it blocks until every writer of fd has closed it.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Exit status of the child, or -1 when it did not exit normally, for example when a signal ended
// it.
int waitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Parsed response; status stays 0 when connecting fails or the response head is incomplete.
struct Reply {
  int status = 0;
  std::string contentType, body;
};

// One request as a browser sends it, with the target exactly as given.
Reply get(int port, const std::string& target) {
  // Connects to the loopback address on port. Connection: close makes the server end the stream,
  // so readAll returns after one response.
  int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Reply reply;
  if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(sock);
    return reply;
  }
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(write(sock, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  std::string response = readAll(sock);
  close(sock);
  auto headEnd = response.find("\r\n\r\n");
  // Only an HTTP/1.1 response with a complete head is parsed; the status digits start at offset 9,
  // right after "HTTP/1.1 ".
  if (response.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return reply;
  reply.status = std::atoi(response.c_str() + 9);
  std::string head = response.substr(0, headEnd);
  // The header is matched exactly and with case, including the line break before it, so the status
  // line is never taken for it.
  auto typeAt = head.find("\r\nContent-Type: ");
  if (typeAt != std::string::npos) {
    // 16 is the length of "\r\nContent-Type: ", so typeAt now points at the value.
    typeAt += 16;
    reply.contentType = head.substr(typeAt, head.find("\r\n", typeAt) - typeAt);
  }
  // The body is everything after the blank line, with no chunked decoding or length check.
  reply.body = response.substr(headEnd + 4);
  return reply;
}

void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// One server is shared by all Serve tests. It starts once over a fresh folder, and the server and
// folder are removed after the last test.
class Serve : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Named by process id so parallel runs use separate folders; remove_all clears a leftover one.
    base = fs::temp_directory_path() / ("kyrtavo-serve-test-" + std::to_string(getpid()));
    fs::remove_all(base);
    writeFile(base / "root/index.html", "<!doctype html><title>σελίδα</title>");
    writeFile(base / "root/style.css", "body{}");
    writeFile(base / "root/app.js", "export {};");
    // The explicit length keeps the embedded zero bytes, which a C string would stop at.
    writeFile(base / "root/worker.wasm", std::string("\0asm\1\0\0\0", 8));
    writeFile(base / "root/fonts/SourceCodePro-Regular.ttf", std::string("\0\1\0\0", 4));
    writeFile(base / "root/fonts/OFL.txt", "licence");
    writeFile(base / "root/NOTICES.html", "<p>notices</p>");
    // Placed beside the served root, not in it, so the traversal tests can check that its text
    // never comes back.
    writeFile(base / "secret.txt", "SECRET");
    // With port 0 the server picks a free port and announces its address as the first output line.
    server = spawn({KUV_SERVE_EXE, "--port", "0", (base / "root").string()});
    std::string line = readLine(server.out);
    ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
    ASSERT_EQ(line.back(), '/');
    port = std::atoi(line.c_str() + 17);
  }
  static void TearDownTestSuite() {
    kill(server.pid, SIGTERM);
    waitExit(server.pid);
    fs::remove_all(base);
  }
  static inline fs::path base;
  static inline Process server;
  static inline int port = 0;
};

// Each target must give 200, its exact Content-Type and the file's bytes. "/" serves index.html,
// and a query or even a fragment in the raw target is ignored.
TEST_F(Serve, AnswersEachKindWithItsMediaTypeAndBytes) {
  struct Case { const char* target; const char* type; std::string body; };
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html><title>σελίδα</title>"},
      {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>σελίδα</title>"},
      {"/style.css?v=1.0.8", "text/css; charset=utf-8", "body{}"},
      {"/app.js?v=1.0.8#x", "text/javascript; charset=utf-8", "export {};"},
      {"/worker.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/fonts/SourceCodePro-Regular.ttf", "font/ttf", std::string("\0\1\0\0", 4)},
      {"/fonts/OFL.txt", "text/plain; charset=utf-8", "licence"},
      {"/NOTICES.html", "text/html; charset=utf-8", "<p>notices</p>"},
  };
  for (const Case& c : cases) {
    Reply reply = get(port, c.target);
    EXPECT_EQ(reply.status, 200) << c.target;
    EXPECT_EQ(reply.contentType, c.type) << c.target;
    EXPECT_EQ(reply.body, c.body) << c.target;
  }
}

// Every target must get 404 without the secret's text. The targets cover missing files, folders,
// dot segments plain or encoded in either case, and encoded slashes and backslashes. They also
// cover "./" and "//" even when they lead to a real file, and an encoded zero byte.
TEST_F(Serve, RefusesMissingFilesAndEveryPathOutsideItsFolder) {
  const std::string outside = (base / "secret.txt").string();
  const char* targets[] = {
      "/missing.js", "/fonts", "/fonts/", "/../secret.txt", "/fonts/../../secret.txt",
      "/%2e%2e/secret.txt", "/%2E%2E/secret.txt", "/.%2e/secret.txt", "/%2e./secret.txt",
      "/..%2fsecret.txt", "/%2e%2e%2fsecret.txt", "/..\\secret.txt", "/%5c..%5csecret.txt",
      "/..%5csecret.txt", "/./index.html", "//index.html", "/index.html%00.txt",
  };
  for (const char* target : targets) {
    Reply reply = get(port, target);
    EXPECT_EQ(reply.status, 404) << target;
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos) << target;
  }
  // An absolute path of a real file, plain and encoded.
  for (const std::string& target : {"/" + outside, outside, "/%2F" + outside.substr(1)}) {
    Reply reply = get(port, target);
    EXPECT_NE(reply.status, 200) << target;
    EXPECT_EQ(reply.body.find("SECRET"), std::string::npos) << target;
  }
}

// A second server on the taken port must print nothing to stdout, name the port on stderr and exit
// with 2. readAll on both pipes returns only once it has closed them.
TEST_F(Serve, ABusyPortEndsWithAMessageAndStatus2) {
  Process second = spawn({KUV_SERVE_EXE, "--port", std::to_string(port), (base / "root").string()});
  std::string out = readAll(second.out), err = readAll(second.err);
  EXPECT_EQ(waitExit(second.pid), 2);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("η θύρα " + std::to_string(port) + " είναι ήδη σε χρήση"), std::string::npos) << err;
  EXPECT_EQ(get(port, "/style.css").status, 200);  // the first server still answers
}

// Without a folder it serves the store built into it: the same bytes as the page's folder.
TEST(ServeStore, AnswersWithTheStoredPage) {
  // The served page and wasm must match these files byte for byte.
  const fs::path web = KUV_WEB_DIR;
  auto readFile = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(fs::exists(web / "index.html")) << web << " has no page: run scripts/build-web before building";
  // No folder argument, so the built-in store is served.
  Process server = spawn({KUV_SERVE_EXE, "--port", "0"});
  std::string line = readLine(server.out);
  ASSERT_EQ(line.rfind("http://127.0.0.1:", 0), 0u) << line;
  int port = std::atoi(line.c_str() + 17);
  Reply page = get(port, "/?v=1.0.8");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_TRUE(page.body == readFile(web / "index.html"));
  Reply wasm = get(port, "/worker.wasm?v=1.0.8");
  EXPECT_EQ(wasm.contentType, "application/wasm");
  EXPECT_TRUE(wasm.body == readFile(web / "worker.wasm"));
  for (const char* target : {"/missing.js", "/../index.html", "/%2e%2e/index.html", "/.%2e/index.html"})
    EXPECT_EQ(get(port, target).status, 404) << target;
  kill(server.pid, SIGTERM);
  waitExit(server.pid);
}

// Each command line must end with status 2, empty stdout and some stderr: a missing folder, a port
// above 65535, or an unknown option.
TEST(ServeOptions, RefusesAMissingFolderAndABadPort) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{KUV_SERVE_EXE, "--port", "0", "/nonexistent/kyrtavo"},
        std::vector<std::string>{KUV_SERVE_EXE, "--port", "70000", "."},
        std::vector<std::string>{KUV_SERVE_EXE, "--bogus"}}) {
    Process p = spawn(args);
    std::string out = readAll(p.out), err = readAll(p.err);
    // args.back() labels which case failed.
    EXPECT_EQ(waitExit(p.pid), 2) << args.back();
    EXPECT_EQ(out, "");
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace
