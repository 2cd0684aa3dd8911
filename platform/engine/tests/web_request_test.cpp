/*
 * Runs WebRequest end to end against a local test server, covering results, bodies, limits,
 * timeouts, TLS and reuse. A typical test scripts the server with a handler, a fixed response or a
 * failure mode, sends a request, and then advances engine frames until the request reports that it
 * is done. Only after that are the result, the error text and the requests recorded by the server
 * compared. The running count and the trusted root certificates belong to the WebRequest class,
 * not to one request, so the order of steps matters in the tests that use them.
 */
#include "platform/engine/web/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/engine/base/errors.h"
#include "platform/engine/testing/engine_fixture.h"
#include "platform/engine/testing/http_test_server.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using testing::HttpTestRequest;
using testing::HttpTestResponse;
using testing::HttpTestServer;

class WebRequestTest : public testing::EngineFixture {
 public:
  // Ticks until the request is done, waiting for socket activity between frames; bounded in wall time.
  bool Run(const std::shared_ptr<WebRequest>& req, float dt = kFrame) {
    // The limit uses the wall clock, not dt, so a request that never finishes makes Run return
    // false after about ten seconds instead of hanging the test.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!req->isDone() && std::chrono::steady_clock::now() < limit) {
      Tick(1, dt);
      // Engine time moves by dt on every pass, however short the pass is. Waiting here gives the
      // real sockets time to work, so that simulated time does not race ahead of the transfer.
      WebRequest::WaitForActivity(5ms);
    }
    Tick(1, dt);  // the operation finishes in the frame after the request
    return req->isDone();
  }
};

TEST_F(WebRequestTest, GetReadsStatusHeadersAndBody) {
  HttpTestServer server;
  server.SetHandler([](const HttpTestRequest& r) {
    // Echoing the target into the body shows that the query string reached the server intact.
    HttpTestResponse out = HttpTestResponse::Text(200, "hello " + r.target, "text/plain", "utf-8");
    out.headers.emplace_back("X-Extra", "1");
    return out;
  });
  auto req = WebRequest::Get(server.Url("/a?b=1"));
  req->SetRequestHeader("X-Token", "abc");
  auto op = req->SendWebRequest();
  // Sending does not complete the request on the spot; it takes frames to get there.
  EXPECT_FALSE(req->isDone());
  ASSERT_TRUE(Run(req));
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(req->result(), WebRequest::Result::Success);
  EXPECT_EQ(req->responseCode(), 200);
  EXPECT_EQ(req->error(), "");
  EXPECT_EQ(req->downloadBuffer()->text(), "hello /a?b=1");
  // Response headers are looked up without regard to case: the server sends X-Extra and the test
  // reads x-extra.
  EXPECT_EQ(req->GetResponseHeader("content-type"), "text/plain; charset=utf-8");
  EXPECT_EQ(req->GetResponseHeader("x-extra"), "1");
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].Header("X-Token"), "abc");
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(WebRequestTest, PostsFormAndRawBodiesWithTheirContentTypes) {
  HttpTestServer server;
  server.Respond(201, "made");
  WebForm form;
  form.AddField("name", "a b&c");
  form.AddField("n", 2);
  auto req = WebRequest::Post(server.Url("/f"), form);
  req->SendWebRequest();
  ASSERT_TRUE(Run(req));
  EXPECT_EQ(req->responseCode(), 201);

  auto raw = WebRequest::Create(server.Url("/r"), "PUT");
  raw->SetUploadHandler(std::make_shared<UploadRaw>(std::vector<uint8_t>{1, 0, 2}));
  raw->SendWebRequest();
  ASSERT_TRUE(Run(raw));

  auto untyped = WebRequest::Create(server.Url("/u"), "POST");
  // An empty content type means that no Content-Type header is sent, whereas leaving the argument
  // out, as for the PUT above, gives application/octet-stream.
  untyped->SetUploadHandler(std::make_shared<UploadRaw>("x", ""));
  untyped->SendWebRequest();
  ASSERT_TRUE(Run(untyped));

  auto requests = server.Requests();
  // Each request ran to its end before the next was sent, so the recorded order is the order of
  // sending.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  // In the form body a space becomes + and the & inside the value becomes %26, so only the &
  // between the two fields separates them.
  EXPECT_EQ(requests[0].body, "name=a+b%26c&n=2");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].method, "PUT");
  // The length is given because the second byte is zero; without it the string would end after one
  // byte.
  EXPECT_EQ(requests[1].body, std::string("\x01\x00\x02", 3));
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(requests[2].body, "x");
  EXPECT_FALSE(requests[2].Header("Content-Type").has_value());
  EXPECT_FALSE(requests[2].Header("Expect").has_value());
}

TEST_F(WebRequestTest, ErrorStatusKeepsBodyAndIsNoNetworkError) {
  HttpTestServer server;
  server.Respond(404, "missing");
  auto req = WebRequest::Get(server.Url("/x"));
  req->SendWebRequest();
  ASSERT_TRUE(Run(req));
  // A 404 is a completed exchange, so it counts as a protocol error and not a network error. The
  // error text is the status line, and the body stays readable.
  EXPECT_EQ(req->result(), WebRequest::Result::ProtocolError);
  EXPECT_TRUE(req->isHttpError());
  EXPECT_FALSE(req->isNetworkError());
  EXPECT_EQ(req->responseCode(), 404);
  EXPECT_EQ(req->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(req->downloadBuffer()->text(), "missing");
}

TEST_F(WebRequestTest, ChunkedBodyArrivesWhole) {
  HttpTestServer server;
  std::string body(10000, 'z');
  server.SetHandler([&](const HttpTestRequest&) {
    HttpTestResponse r{200, body, {}};
    // 10000 bytes in pieces of 333 make 30 full chunks and a last one of 10, so the body has to be
    // joined from many parts.
    r.chunk_size = 333;
    return r;
  });
  auto req = WebRequest::Get(server.Url());
  req->SendWebRequest();
  ASSERT_TRUE(Run(req));
  EXPECT_EQ(req->result(), WebRequest::Result::Success);
  EXPECT_EQ(req->downloadBuffer()->data().size(), body.size());
}

TEST_F(WebRequestTest, NetworkFailures) {
  HttpTestServer closed;
  // The URL is taken while the server runs. Once it has stopped, nothing listens at that address
  // and the connection is refused.
  const std::string refused_url = closed.Url("/gone");
  closed.Stop();
  HttpTestServer server;
  struct Case {
    const char* name;
    std::function<std::shared_ptr<WebRequest>()> make;
    std::string error_start;
  };
  // Requests are made lazily, because making one also sets up the shared server. The order
  // matters: Fail mode stays on after the dropped case, so the case that needs a handler's answer
  // comes before it.
  std::vector<Case> cases = {
      {"refused", [&] { return WebRequest::Get(refused_url); }, "Cannot connect to destination host"},
      {"cut short",
       [&] {
         server.SetHandler([](const HttpTestRequest&) {
           HttpTestResponse r{200, "abc", {}};
           // Announces 100 bytes but sends 3, so the connection ends while the client still
           // expects 97.
           r.announced_length = 100;
           return r;
         });
         return WebRequest::Get(server.Url("/short"));
       },
       "The connection ended before the announced length was received"},
      {"dropped",
       [&] {
         server.SetMode(HttpTestServer::Mode::Fail);
         return WebRequest::Get(server.Url("/drop"));
       },
       "Received no data in response"},
      {"bad scheme", [&] { return WebRequest::Get("gopher://127.0.0.1/"); }, "Unsupported protocol"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto req = c.make();
    req->SendWebRequest();
    ASSERT_TRUE(Run(req));
    EXPECT_TRUE(req->isNetworkError());
    // rfind with position 0 is a prefix test, so the message may carry further detail after the
    // fixed start.
    EXPECT_EQ(req->error().rfind(c.error_start, 0), 0u) << req->error();
  }
}

TEST_F(WebRequestTest, TimeOutCountsEngineRealTimeAndAbortsTheTransfer) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  auto req = WebRequest::Get(server.Url());
  req->SetTimeout(2);
  req->SendWebRequest();
  Tick(60);  // one second
  EXPECT_FALSE(req->isDone());
  // 121 frames in all come to about 2.02 seconds of engine time, just past the limit of 2. The
  // margin of one frame avoids landing exactly on the boundary.
  Tick(61);
  EXPECT_TRUE(req->isDone());
  EXPECT_TRUE(req->isNetworkError());
  EXPECT_EQ(req->error(), "Request timeout");
  // The server never answers, so a count of zero shows that the timeout itself ended the transfer.
  EXPECT_EQ(WebRequest::RunningCount(), 0u);
  EXPECT_THROW(req->SetTimeout(-1), ArgumentError);
}

TEST_F(WebRequestTest, BodyPastTheCapFailsWithoutTrustingTheAnnouncedLength) {
  HttpTestServer server;
  server.SetHandler([](const HttpTestRequest& r) {
    HttpTestResponse out{200, std::string(5000, 'a'), {}};
    // A chunked response carries no total length, so the cap can only be noticed as data arrives:
    // four chunks make 4000 bytes and the fifth would pass 4096.
    if (r.target == "/chunked") out.chunk_size = 1000;
    return out;
  });
  for (const char* path : {"/plain", "/chunked"}) {
    SCOPED_TRACE(path);
    auto req = WebRequest::Get(server.Url(path));
    req->SetDownloadHandler(std::make_shared<DownloadBuffer>(4096));
    req->SendWebRequest();
    ASSERT_TRUE(Run(req));
    EXPECT_EQ(req->result(), WebRequest::Result::DataProcessingError);
    EXPECT_FALSE(req->isNetworkError());
    EXPECT_EQ(req->error(), "Response body exceeds the download limit of 4096 bytes");
    // Even after the failure the buffer holds no more than its cap.
    EXPECT_LE(req->downloadBuffer()->data().size(), 4096u);
  }
}

// A handler that counts what it is given, as a streaming consumer would.
class CountingHandler : public DownloadHandler {
 public:
  bool ReceiveContentLength(int64_t announced) override {
    announced_ = announced;
    return true;
  }
  bool ReceiveData(std::span<const uint8_t> bytes) override {
    // Adds up over calls, since a body may be delivered in several pieces.
    bytes_ += bytes.size();
    return true;
  }
  void CompleteContent() override { completed_ = true; }
  // Starts negative, so a value left untouched cannot be mistaken for an announced length.
  int64_t announced_ = -2;
  size_t bytes_ = 0;
  bool completed_ = false;
};

TEST_F(WebRequestTest, CustomDownloadHandlerGetsTheBody) {
  HttpTestServer server;
  server.Respond(200, std::string(3000, 'q'));
  auto req = WebRequest::Create(server.Url());
  auto handler = std::make_shared<CountingHandler>();
  req->SetDownloadHandler(handler);
  req->SendWebRequest();
  ASSERT_TRUE(Run(req));
  EXPECT_EQ(handler->announced_, 3000);
  EXPECT_EQ(handler->bytes_, 3000u);
  EXPECT_TRUE(handler->completed_);
  EXPECT_EQ(req->downloadedBytes(), 3000u);
}

TEST_F(WebRequestTest, HeaderInjectionIsRefused) {
  auto req = WebRequest::Create("http://127.0.0.1/");
  // A line break in the value would end this header and start a second one, X-B. Names are refused
  // for line breaks, for a colon, which separates name from value, and for being empty.
  EXPECT_THROW(req->SetRequestHeader("X-A", "1\r\nX-B: 2"), ArgumentError);
  EXPECT_THROW(req->SetRequestHeader("X-A\n", "1"), ArgumentError);
  EXPECT_THROW(req->SetRequestHeader("X:A", "1"), ArgumentError);
  EXPECT_THROW(req->SetRequestHeader("", "1"), ArgumentError);
  EXPECT_THROW(req->SetMethod("GET /x HTTP/1.1\r\n"), ArgumentError);
  req->SetRequestHeader("X-A", "1");
  // Names that differ only in case are the same header: the second call replaces the first value,
  // leaving one entry.
  req->SetRequestHeader("x-a", "2");
  EXPECT_EQ(req->requestHeaders().size(), 1u);
  EXPECT_EQ(req->GetRequestHeader("X-A"), "2");
}

TEST_F(WebRequestTest, HttpsValidatesTheCertificate) {
  HttpTestServer server(HttpTestServer::Options{.tls = true});
  server.Respond(200, "secret");
  auto untrusted = WebRequest::Get(server.Url());
  untrusted->SendWebRequest();
  ASSERT_TRUE(Run(untrusted));
  EXPECT_TRUE(untrusted->isNetworkError());
  EXPECT_EQ(untrusted->error().rfind("Unable to complete SSL connection", 0), 0u) << untrusted->error();
  // The handshake fails before any HTTP is sent, so the server has recorded no request.
  EXPECT_EQ(server.RequestCount(), 0u);

  // Set on the class, so it applies beyond a single request; the untrusted attempt therefore has
  // to run first.
  WebRequest::SetTrustedRootCertificates(server.CertificatePem());
  auto trusted = WebRequest::Get(server.Url());
  trusted->SendWebRequest();
  ASSERT_TRUE(Run(trusted));
  EXPECT_EQ(trusted->result(), WebRequest::Result::Success) << trusted->error();
  EXPECT_EQ(trusted->downloadBuffer()->text(), "secret");
}

TEST_F(WebRequestTest, ResendAbortAndDestroyWhileRunning) {
  // Keep-alive has to be on for the connection count below to stay at one across two requests.
  HttpTestServer server(HttpTestServer::Options{.keep_alive = true});
  server.Respond(200, "one");
  auto req = WebRequest::Get(server.Url());
  req->SendWebRequest();
  // A running request cannot be sent again, but the same object can be reused once it is done.
  EXPECT_THROW(req->SendWebRequest(), InvalidOperationError);
  ASSERT_TRUE(Run(req));
  server.Respond(200, "two");
  req->SendWebRequest();
  ASSERT_TRUE(Run(req));
  // The second body replaces the first instead of being appended to it.
  EXPECT_EQ(req->downloadBuffer()->text(), "two");
  EXPECT_EQ(server.ConnectionCount(), 1u);  // the connection was kept

  server.SetMode(HttpTestServer::Mode::Hang);
  auto op = req->SendWebRequest();
  Tick(2);
  req->Abort();
  // Abort finishes the request at once, without a frame; its operation reports done only after the
  // next Tick.
  EXPECT_TRUE(req->isDone());
  EXPECT_EQ(req->error(), "Request aborted");
  Tick();
  EXPECT_TRUE(op->IsDone());

  auto dropped = WebRequest::Get(server.Url());
  dropped->SendWebRequest();
  Tick(2);
  dropped.reset();  // its operation still holds it until done
  // The one counted is the dropped request: the aborted one has already left the running set.
  EXPECT_EQ(WebRequest::RunningCount(), 1u);
}

TEST_F(WebRequestTest, FileUrlReadsALocalFile) {
  const std::string path = TempDir() + "/page.txt";
  WriteFile(path, "local");
  auto req = WebRequest::Get("file://" + path);
  // No server is involved; a file URL goes through the same send and frame loop as a network
  // request.
  req->SendWebRequest();
  ASSERT_TRUE(Run(req));
  EXPECT_EQ(req->result(), WebRequest::Result::Success) << req->error();
  EXPECT_EQ(req->downloadBuffer()->text(), "local");
}

TEST(WebUtilityTest, EscapesByTheFormRule) {
  EXPECT_EQ(WebUtility::EscapeURL("a b"), "a+b");
  EXPECT_EQ(WebUtility::EscapeURL("Az09*-._"), "Az09*-._");
  // The tilde is escaped here, although RFC 3986 leaves it unreserved, while * is kept as it is.
  EXPECT_EQ(WebUtility::EscapeURL("&=?/~+%"), "%26%3D%3F%2F%7E%2B%25");
  EXPECT_EQ(WebUtility::EscapeURL("\xC3\xA9"), "%C3%A9");
  // Decoding accepts lowercase hex digits. A malformed escape such as %zz, or a % at the end,
  // passes through unchanged.
  EXPECT_EQ(WebUtility::UnEscapeURL("a+b%26%c3%A9%zz%"), "a b&\xC3\xA9%zz%");
}

}  // namespace
}  // namespace engine
