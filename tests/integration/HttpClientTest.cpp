#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "FakeServer.h"
#include "Gate.h"
#include "HttpRequests.h"
#include "SelfSignedCertificate.h"
#include "platform/Crypto.h"
#include "platform/HttpClient.h"
#include "support/Error.h"

namespace kanvio::platform {
namespace {

using namespace std::chrono_literals;
using test::FakeServer;
using test::Gate;
using test::Get;
using test::Post;
using ::testing::HasSubstr;

std::string TransportFailure(HttpClient& client, const HttpRequest& request) {
  try {
    client.Send(request);
  } catch (const TransportError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no TransportError for " << request.url;
  return {};
}

// A port on 127.0.0.1 whose listener is gone again: connecting is refused.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A raw TCP server for one connection: reads the request head, writes
// `reply` (a broken answer or nothing) and closes the connection.
class DroppingServer {
 public:
  explicit DroppingServer(std::string reply) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
    listen(listener_, 1);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { ServeOnce(); });
  }

  ~DroppingServer() {
    shutdown(listener_, SHUT_RDWR);  // ends a pending accept
    thread_.join();
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/drop"; }

 private:
  void ServeOnce() {
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string head;
    char buffer[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = read(connection, buffer, sizeof buffer);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    if (!reply_.empty()) (void)!write(connection, reply_.data(), reply_.size());
    close(connection);
  }

  std::string reply_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpClientTest, ReturnsStatusAndBodyOfEveryAnswer) {
  FakeServer server([](httplib::Server& s) {
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_header("X-Probe", "ja");
      res.set_content("Antwort " + std::string(req.matches[1]), "text/xml; charset=utf-8");
    });
    auto moved = [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/status/200"); };
    s.Get("/alt", moved);
    s.Post("/alt", moved);
  });
  auto client = CreateHttpClient();
  for (int status : {200, 404, 500, 501}) {
    SCOPED_TRACE(status);
    const HttpResponse response = client->Send(Get(server.url() + "/status/" + std::to_string(status)));
    EXPECT_EQ(response.status, status);
    EXPECT_EQ(response.body, "Antwort " + std::to_string(status));
    EXPECT_EQ(response.content_type, "text/xml; charset=utf-8");
    EXPECT_EQ(response.Header("x-probe"), "ja");
  }
  const HttpResponse redirected = client->Send(Get(server.url() + "/alt"));
  EXPECT_EQ(redirected.status, 200);
  EXPECT_EQ(redirected.body, "Antwort 200");
  EXPECT_FALSE(redirected.Header("Location")) << "headers of the redirect itself are dropped";
  EXPECT_EQ(client->Send(Post(server.url() + "/alt", "<row/>")).body, "Antwort 200") << "goes on as GET";
}

TEST(HttpClientTest, SendsExactlyTheCallersHeadersAndBody) {
  struct Case {
    const char* name;
    HttpRequest request;
    std::set<std::string> expected_headers;
  };
  const HttpHeaders xml_headers = {
      {"User-Agent", "shop-login"}, {"Content-Type", "text/xml"}, {"Content-Encoding", "UTF-8"}};
  std::mutex mutex;
  httplib::Request received;  // guarded by mutex
  FakeServer server([&](httplib::Server& s) {
    auto record = [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      received = req;
      res.set_content("ok", "text/plain");
    };
    s.Post("/sync", record);
    s.Get("/sync", record);
  });
  const std::string url = server.url() + "/sync";
  const Case cases[] = {
      {"utf-8 body",
       Post(url, "<Artikelexport><row>Größe 5 €</row></Artikelexport>", xml_headers),
       {"Host", "User-Agent", "Content-Type", "Content-Encoding", "Content-Length"}},
      // curl asks large bodies for "100 Continue" first unless told not to.
      {"2 MB body",
       Post(url, std::string(2 << 20, 'x'), xml_headers),
       {"Host", "User-Agent", "Content-Type", "Content-Encoding", "Content-Length"}},
      {"empty post", Post(url, ""), {"Host", "Content-Length"}},
      {"authenticated post",
       [&] {
         auto r = Post(url, "<Envelope/>");
         r.basic_auth = BasicCredentials{"admin", "geheim"};
         return r;
       }(),
       {"Host", "Authorization", "Content-Length"}},
      // One client serves all cases: nothing of the requests before may remain.
      {"get",
       [&] {
         auto r = Get(url);
         r.headers = {{"User-Agent", "shop-login"}};
         return r;
       }(),
       {"Host", "User-Agent"}},
  };
  auto client = CreateHttpClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(client->Send(c.request).status, 200);
    std::lock_guard lock(mutex);
    std::set<std::string> names;
    for (const auto& [name, value] : received.headers)
      if (name.find("_ADDR") == std::string::npos && name.find("_PORT") == std::string::npos)
        names.insert(name);
    EXPECT_EQ(names, c.expected_headers);
    for (const auto& [name, value] : c.request.headers) {
      EXPECT_EQ(received.get_header_value(name), value);
    }
    EXPECT_TRUE(received.body == c.request.body);
    if (c.request.method == HttpMethod::kPost) {
      EXPECT_EQ(received.get_header_value("Content-Length"), std::to_string(c.request.body.size()));
    }
  }
}

TEST(HttpClientTest, RefusesHeadersThatWouldSplitTheRequest) {
  auto client = CreateHttpClient();
  HttpRequest request = Get("http://127.0.0.1:1/");
  request.headers = {{"User-Agent", "login\r\nX-Injected: 1"}};
  EXPECT_THROW(client->Send(request), Error);
}

TEST(HttpClientTest, SendsBasicAuthenticationWithTheFirstRequest) {
  const BasicCredentials credentials{
      "/Shops/DemoShop/Users/admin\x01"
      "app",
      "gehéim"};
  const std::string expected =
      "Basic " + Base64Encode(ToBytes(credentials.user + ":" + credentials.password));
  std::atomic<int> requests = 0;
  FakeServer server([&](httplib::Server& s) {
    s.Post("/epages/Store.soap", [&](const httplib::Request& req, httplib::Response& res) {
      ++requests;
      if (req.get_header_value("Authorization") == expected) return res.set_content("<ok/>", "text/xml");
      res.status = 401;
      res.set_header("WWW-Authenticate", "Basic realm=\"shop\"");
    });
  });
  auto client = CreateHttpClient();
  HttpRequest request = Post(server.url() + "/epages/Store.soap", "<Envelope/>");
  request.basic_auth = credentials;
  EXPECT_EQ(client->Send(request).status, 200);
  EXPECT_EQ(requests, 1);
}

TEST(HttpClientTest, RefusedConnectionIsATransportError) {
  const int port = ClosedPort();
  auto client = CreateHttpClient();
  EXPECT_THAT(TransportFailure(*client, Get("http://127.0.0.1:" + std::to_string(port) + "/x")),
              HasSubstr("Die Verbindung zu 127.0.0.1:" + std::to_string(port) +
                        " konnte nicht hergestellt werden: "));
}

TEST(HttpClientTest, AddressesAreSentEncodedWhereTheyCannotHoldACharacter) {
  std::vector<std::string> targets;
  FakeServer server([&](httplib::Server& s) {
    s.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
      targets.push_back(req.target);
      res.set_content("ok", "text/plain");
    });
  });
  auto client = CreateHttpClient();
  EXPECT_EQ(client->Send(Get(server.url() + "/mein shop/ledgrox_osc.php?id=A 1&n=M\xC3\xBCller")).body, "ok");
  EXPECT_EQ(client->Send(Get(" " + server.url() + "/schon%20kodiert/100%?x=1 ")).body, "ok");
  EXPECT_EQ(targets, (std::vector<std::string>{"/mein%20shop/ledgrox_osc.php?id=A%201&n=M%C3%BCller",
                                               "/schon%20kodiert/100%25?x=1"}));
}

// Failures are logged: neither the address's user and password nor a
// secret in its query may appear in their messages.
TEST(HttpClientTest, FailureMessagesCarryNoCredentials) {
  DroppingServer server("kein HTTP\r\n\r\n");
  const std::string port = server.url().substr(17, server.url().find("/drop") - 17);
  const std::string secrets[] = {"geheim", "t0k3n", "kunde"};
  const std::string urls[] = {
      "http://kunde:geheim@127.0.0.1:" + port + "/drop?shp_system=gambio&token=t0k3n",
      "http://kunde:geheim@mein shop.invalid/x?token=t0k3n",  // not even an address
  };
  auto client = CreateHttpClient();
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    const std::string message = TransportFailure(*client, Get(url));
    EXPECT_NE(message, "");
    for (const std::string& secret : secrets) EXPECT_THAT(message, ::testing::Not(HasSubstr(secret)));
  }
  HttpRequest get_with_body = Get(urls[0]);
  get_with_body.body = "x";
  try {
    client->Send(get_with_body);
    ADD_FAILURE() << "a GET with a body was sent";
  } catch (const Error& e) {
    for (const std::string& secret : secrets) EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(secret)));
  }
}

TEST(HttpClientTest, SlowAnswerEndsWithTimeOut) {
  struct Case {
    const char* name;
    std::chrono::milliseconds total;
    std::chrono::milliseconds inactivity;
  };
  const Case cases[] = {{"total", 300ms, 0ms}, {"inactivity", 60s, 1s}};
  Gate gate;
  FakeServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      gate.Wait();
      res.set_content("zu spät", "text/plain");
    });
    s.Get("/fast",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  });
  Gate::OpenOnExit release(gate);
  auto client = CreateHttpClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = Get(server.url() + "/slow");
    request.total_timeout = c.total;
    request.inactivity_timeout = c.inactivity;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TransportFailure(*client, request), "Zeitüberschreitung bei der Anfrage an " + request.url);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s)
        << "the shorter time-out did not end the request";
    EXPECT_EQ(client->Send(Get(server.url() + "/fast")).body, "ok") << "client unusable after a time-out";
  }
}

TEST(HttpClientTest, DroppedConnectionIsATransportError) {
  struct Case {
    const char* reply;
    const char* expected;
  };
  const Case cases[] = {
      {"", "wurde unterbrochen"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nnur ein Teil", "wurde unterbrochen"},
      {"kein HTTP\r\n\r\n", "ist fehlgeschlagen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    DroppingServer server(c.reply);
    auto client = CreateHttpClient();
    EXPECT_THAT(TransportFailure(*client, Post(server.url(), "<row/>")), HasSubstr(c.expected));
  }
}

TEST(HttpClientTest, ManyRequestsShareOneConnection) {
  std::mutex mutex;
  std::set<int> remote_ports;  // guarded by mutex
  FakeServer server([&](httplib::Server& s) {
    auto answer = [&](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      remote_ports.insert(req.remote_port);
      res.status = req.path == "/error" ? 500 : 200;
      res.set_content("SUCCESS", "text/plain");
    };
    s.Post("/sync", answer);
    s.Get("/error", answer);
  });
  {
    auto client = CreateHttpClient();
    for (int i = 0; i < 50; ++i) {
      const HttpResponse response = i % 5 == 4 ? client->Send(Get(server.url() + "/error"))
                                               : client->Send(Post(server.url() + "/sync", "<row/>"));
      ASSERT_EQ(response.body, "SUCCESS");
    }
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(remote_ports.size(), 1u);
}

#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
using test::SelfSigned;

// An HTTPS server with a self-signed certificate; it answers the TLS version
// of the connection.
class HttpClientTlsTest : public ::testing::Test {
 protected:
  SelfSigned identity_;
  FakeServer server_{std::make_unique<httplib::SSLServer>(identity_.cert.get(), identity_.key.get()),
                     [](httplib::Server& s) {
                       s.Get("/tls", [](const httplib::Request& req, httplib::Response& res) {
                         res.set_content(SSL_get_version(req.ssl), "text/plain");
                       });
                     }};
};

TEST_F(HttpClientTlsTest, ValidatesCertificatesUnlessTheRequestAcceptsInvalidOnes) {
  auto client = CreateHttpClient();
  HttpRequest validating = Get(server_.url() + "/tls");
  HttpRequest accepting = validating;
  accepting.certificate_policy = CertificatePolicy::kAcceptInvalid;

  EXPECT_THAT(TransportFailure(*client, validating), HasSubstr("Zertifikat"));
  EXPECT_EQ(client->Send(accepting).status, 200);
  // The connection opened without validation must not serve a validating request.
  EXPECT_THAT(TransportFailure(*client, validating), HasSubstr("Zertifikat"));
}

TEST_F(HttpClientTlsTest, NegotiatesOnlyTheAllowedTlsVersions) {
  struct Case {
    std::set<TlsVersion> allowed;
    const char* expected;
  };
  const Case cases[] = {
      {{TlsVersion::kTls12}, "TLSv1.2"},
      {{TlsVersion::kTls13}, "TLSv1.3"},
      {{TlsVersion::kTls12, TlsVersion::kTls13}, "TLSv1.3"},
      {{TlsVersion::kTls11, TlsVersion::kTls12}, "TLSv1.2"},
      {{}, "TLSv1.3"},
  };
  auto client = CreateHttpClient();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    HttpRequest request = Get(server_.url() + "/tls");
    request.certificate_policy = CertificatePolicy::kAcceptInvalid;
    request.tls_versions = c.allowed;
    EXPECT_EQ(client->Send(request).body, c.expected);
  }
}
#else
TEST(HttpClientTlsTest, ValidatesCertificatesAndTlsVersions) {
  GTEST_SKIP() << "cpp-httplib was built without OpenSSL: no HTTPS server for the test";
}
#endif

}  // namespace
}  // namespace kanvio::platform
