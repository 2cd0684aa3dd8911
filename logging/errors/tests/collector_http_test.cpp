#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "logging/errors/collector_util.h"
#include "platform/engine/testing/http_test_server.h"

namespace {

using log_collector_detail::UploadAbort;
using log_collector_detail::Util;
using engine::testing::HttpTestServer;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

TEST(CollectorHttpTest, PostResultFollowsTheServersAnswer) {
  struct Case {
    const char* name;
    HttpTestServer::Mode mode;
    int status;
    const char* body;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"ok with body", HttpTestServer::Mode::Respond, 200, "accepted", "accepted"},
      {"ok, empty body still counts", HttpTestServer::Mode::Respond, 200, "", ""},
      {"created", HttpTestServer::Mode::Respond, 201, "c", "c"},
      {"client error", HttpTestServer::Mode::Respond, 404, "missing", std::nullopt},
      {"server error", HttpTestServer::Mode::Respond, 500, "boom", std::nullopt},
      {"redirect is not followed", HttpTestServer::Mode::Respond, 302, "", std::nullopt},
      {"connection dropped", HttpTestServer::Mode::Fail, 0, "", std::nullopt},
  };
  HttpTestServer server;
  for (const Case& c : cases) {
    server.Respond(c.status, c.body);
    server.SetMode(c.mode);
    EXPECT_EQ(Util::PostHttpSync(server.Url("/collect"), "{}", 3000ms), c.expected) << c.name;
  }
  EXPECT_EQ(server.RequestCount(), std::size(cases));
}

TEST(CollectorHttpTest, OnlyABoundedPrefixOfALargeAnswerIsKept) {
  HttpTestServer server;
  std::string big(4u << 20, 'a');
  big[0] = 'S';
  server.Respond(200, big);
  const auto result = Util::PostHttpSync(server.Url("/api/logs"), "{}", 10000ms);
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, big.substr(0, Util::kResponsePrefixLimit));
}

TEST(CollectorHttpTest, PostSendsTheBytesWithLengthAndNoContentType) {
  HttpTestServer server;
  server.Respond(200, "ok");
  const std::string body = "{\"logs\":[\"\xC3\xA9\"]}" + std::string(3000, 'x');  // past curl's 100-continue size
  ASSERT_TRUE(Util::PostHttpSync(server.Url("/api/logs?x=1"), body, 3000ms));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/logs?x=1");
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[0].Header("content-length"), std::to_string(body.size()));
  EXPECT_FALSE(requests[0].Header("Content-Type"));
  EXPECT_FALSE(requests[0].Header("Expect"));
}

TEST(CollectorHttpTest, UnreachableOrUnsupportedAddressesFail) {
  std::string closed_url;
  {
    HttpTestServer server;
    closed_url = server.Url("/");
  }
  EXPECT_FALSE(Util::PostHttpSync(closed_url, "{}", 3000ms));
  EXPECT_FALSE(Util::PostHttpSync("", "{}", 3000ms));
  EXPECT_FALSE(Util::PostHttpSync("file:///dev/null", "{}", 3000ms));
  EXPECT_FALSE(Util::PostHttpSync("ftp://127.0.0.1:1/", "{}", 3000ms));
}

TEST(CollectorHttpTest, SlowServerHitsTheTimeOut) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  const auto start = SteadyClock::now();
  EXPECT_FALSE(Util::PostHttpSync(server.Url(), "{}", 300ms));
  EXPECT_LT(SteadyClock::now() - start, 5s);
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST(CollectorHttpTest, DelayedAnswerWithinTheTimeOutSucceeds) {
  HttpTestServer server;
  server.Respond(200, "late");
  server.SetDelay(150ms);
  EXPECT_EQ(Util::PostHttpSync(server.Url(), "{}", 5000ms), "late");
}

TEST(CollectorHttpTest, AbortEndsABlockedUploadAtOnce) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  UploadAbort abort;
  auto upload = std::async(std::launch::async, [&] { return Util::PostHttpSync(server.Url(), "{}", 8000ms, &abort); });
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto start = SteadyClock::now();
  abort.Cancel();
  ASSERT_EQ(upload.wait_for(3s), std::future_status::ready);
  EXPECT_FALSE(upload.get());
  EXPECT_LT(SteadyClock::now() - start, 3s);

  // A cancelled token fails later uploads without sending, until it is reset.
  server.Respond(200, "ok");
  EXPECT_FALSE(Util::PostHttpSync(server.Url(), "{}", 3000ms, &abort));
  EXPECT_EQ(server.RequestCount(), 1u);
  abort.Reset();
  EXPECT_EQ(Util::PostHttpSync(server.Url(), "{}", 3000ms, &abort), "ok");
}

TEST(CollectorHttpTest, UntrustedCertificateFailsTheUpload) {
  HttpTestServer server(HttpTestServer::Options{.tls = true});
  server.Respond(200, "ok");
  EXPECT_FALSE(Util::PostHttpSync(server.Url("/collect"), "{}", 3000ms));
  EXPECT_GE(server.ConnectionCount(), 1u);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST(CollectorHttpTest, TlsServerWorksForAClientThatTrustsItsCertificate) {
  HttpTestServer server(HttpTestServer::Options{.tls = true});
  server.Respond(200, "secure");
  ASSERT_FALSE(server.CertificatePem().empty());
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  std::string url = server.Url("/t");
  std::string pem = server.CertificatePem();
  curl_blob ca{pem.data(), pem.size(), CURL_BLOB_COPY};
  std::string response;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &ca);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "hi");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
    static_cast<std::string*>(u)->append(d, s * n);
    return s * n;
  });
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  EXPECT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
  EXPECT_EQ(response, "secure");
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].body, "hi");
}

TEST(CollectorHttpTest, AsyncPostReportsTheOutcome) {
  HttpTestServer server;
  for (const auto& [status, expected] : {std::pair{200, true}, std::pair{503, false}}) {
    server.Respond(status, "x");
    std::promise<bool> outcome;
    auto request = Util::PostHttp(server.Url(), "{}", [&](bool ok) { outcome.set_value(ok); });
    auto result = outcome.get_future();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(result.get(), expected) << status;
    request->Wait();
    EXPECT_TRUE(request->IsDone());
  }
}

TEST(CollectorHttpTest, AnAsyncPostMayBeDroppedInsideItsCallback) {
  HttpTestServer server;
  server.Respond(200, "ok");
  std::unique_ptr<Util::HttpRequest> request;
  std::mutex handle;
  std::promise<bool> outcome;
  {
    std::lock_guard<std::mutex> lock(handle);
    request = Util::PostHttp(server.Url(), "{}", [&](bool ok) {
      std::lock_guard<std::mutex> inner(handle);
      request.reset();
      outcome.set_value(ok);
    });
  }
  auto result = outcome.get_future();
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(result.get());
  std::lock_guard<std::mutex> lock(handle);
  EXPECT_EQ(request, nullptr);
}

TEST(CollectorHttpTest, DroppingAnAsyncPostAbortsIt) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  std::atomic<int> calls{0};
  std::atomic<bool> outcome{true};
  auto request = Util::PostHttp(server.Url(), "{}", [&](bool ok) {
    outcome = ok;
    ++calls;
  });
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto start = SteadyClock::now();
  request.reset();
  EXPECT_LT(SteadyClock::now() - start, 3s);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(outcome.load());
}

TEST(CollectorHttpTest, OsVersionDropsThePlatformPrefix) {
  struct Case {
    const char* platform;
    const char* os;
    const char* expected;
  };
  const Case cases[] = {
      {"Android", "Android OS API-33", "33"},
      {"Android", "Android OS 13 / API-33", "Android OS 13 / API-33"},
      {"IPhonePlayer", "iPhone OS 17.2", "17.2"},
      {"OSXPlayer", "Mac OS X 14.1", "14.1"},
      {"WindowsPlayer", "Windows 11", "0.0"},
      {"LinuxPlayer", "Linux 6.1", "unsupported"},
  };
  for (const Case& c : cases) EXPECT_EQ(Util::GetOSVersion(c.platform, c.os), c.expected) << c.platform;
}

}  // namespace
