/*
 * Exercises the asynchronous request API from defaults and headers to redirects, time-outs and
 * failed transfers. A request is sent either as a task, which the fixture pumps to completion, or
 * with a callback that receives a result object. Once a request has been accepted, trouble during
 * the transfer arrives as a Response with status 0 or 408 and an error text, not as an exception.
 * Invalid settings are different: the task form throws them, and the callback form reports a
 * refused time-out through its result. The body size cap is static and shared by requests.
 */
#include "net/http/http_requests.h"

#include <gtest/gtest.h>

#include "core/async/async_errors.h"
#include "net/tests/net_fixture.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/testing/http_test_server.h"

namespace {

using namespace std::chrono_literals;
using engine::testing::HttpTestRequest;
using engine::testing::HttpTestResponse;
using engine::testing::HttpTestServer;
using LB::Net::AsyncResult;
using LB::Net::HttpMethod;
using LB::Net::HttpRequests;
using LB::Net::Response;

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

class HttpRequestsTest : public net_testing::NetFixture {
 public:
  // Pumps the fixture until the task has finished and then hands over its response. Failed
  // transfers also come back this way, so callers look at statusCode() and error() instead of
  // catching.
  std::shared_ptr<Response> Await(const HttpRequests::ResponseTask& task) {
    EXPECT_TRUE(RunUntil([&] { return task.IsCompleted(); }));
    return task.Result();
  }
};

TEST_F(HttpRequestsTest, DefaultsAndHeaders) {
  HttpRequests r;
  EXPECT_EQ(r.method, HttpMethod::GET);
  // Milliseconds, unlike the component in http.h, whose time-out is given in seconds.
  EXPECT_EQ(r.timeout, 8000);
  EXPECT_EQ(r.contentType(), "application/x-www-form-urlencoded;charset=utf-8");
  r.SetHeader("Content-Type", "text/plain");
  EXPECT_EQ(r.contentType(), "text/plain");
  // Setting a JSON body also replaces the content type, even one that was set explicitly just
  // before.
  r.SetJsonBody("{\"a\":1}");
  EXPECT_EQ(r.contentType(), "application/json;charset=utf-8");
  EXPECT_EQ(*r.body, Bytes("{\"a\":1}"));
  EXPECT_EQ(r.GetHeader("X"), std::nullopt);
  // A line break would end this header and start another one, so it is refused in names as well as
  // in values.
  EXPECT_THROW(r.SetHeader("X-A", "1\r\nX-B: 2"), engine::ArgumentError);
  EXPECT_THROW(r.SetHeader("X\nA", "1"), engine::ArgumentError);
  EXPECT_STREQ(LB::Net::HttpMethodName(HttpMethod::POST), "POST");
}

TEST_F(HttpRequestsTest, GetReadsStatusHeadersCharsetAndBody) {
  HttpTestServer server;
  server.SetHandler([](const HttpTestRequest&) {
    // The body is four bytes in ISO-8859-1. contentLength() counts those wire bytes, while
    // contentString() decodes them by the declared charset and returns five bytes of UTF-8.
    return HttpTestResponse::Text(200, "caf\xE9", "text/plain", "iso-8859-1");
  });
  HttpRequests r;
  r.url = server.Url("/g");
  r.body = Bytes("ignored");
  r.SetHeader("X-Game", "7");
  auto response = Await(r.SendAsync());
  EXPECT_EQ(response->statusCode(), 200);
  EXPECT_TRUE(response->isStatusOK());
  EXPECT_FALSE(response->hasError());
  EXPECT_EQ(response->charset(), "iso-8859-1");
  EXPECT_EQ(response->contentLength(), 4);
  EXPECT_EQ(response->contentType(), "text/plain; charset=iso-8859-1");
  EXPECT_EQ(response->GetHeader("content-length"), "4");
  EXPECT_EQ(response->contentString(), "caf\xC3\xA9");
  auto sent = server.Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].body, "");  // a GET never sends its body
  EXPECT_EQ(sent[0].Header("X-Game"), "7");
  EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8");
}

TEST_F(HttpRequestsTest, StatusCodesAndCharsets) {
  HttpTestServer server;
  server.SetHandler([](const HttpTestRequest& r) {
    if (r.target == "/201") return HttpTestResponse(201, "made");
    if (r.target == "/204") return HttpTestResponse(204);
    if (r.target == "/404") return HttpTestResponse(404, "nope");
    if (r.target == "/empty-charset") return HttpTestResponse::Text(200, "\xC3\xA9", "text/plain", "");
    if (r.target == "/bogus-charset") return HttpTestResponse::Text(200, "x", "text/plain", "klingon-7");
    // Any other path gets 5000 bytes in chunks of 700, which is seven full chunks and one of 100.
    // Chunked transfer announces no total, so contentLength() is -1 although the whole body
    // arrives.
    HttpTestResponse chunked(200, std::string(5000, 'c'));
    chunked.chunk_size = 700;
    return chunked;
  });
  auto created = Await(HttpRequests::GetAsync(server.Url("/201")));
  EXPECT_EQ(created->statusCode(), 201);
  // isStatusOK() is narrower than "successful": 201 and 204 do not count as OK, 200 does.
  EXPECT_FALSE(created->isStatusOK());
  auto empty = Await(HttpRequests::GetAsync(server.Url("/204")));
  EXPECT_FALSE(empty->isStatusOK());
  auto missing = Await(HttpRequests::GetAsync(server.Url("/404")));
  EXPECT_EQ(missing->statusCode(), 404);
  // In this API a 404 fills error() with a text built from the status, yet the server's body
  // remains readable.
  EXPECT_EQ(missing->error(), "The remote server returned an error: (404) Not Found.");
  EXPECT_EQ(missing->contentString(), "nope");
  auto utf8 = Await(HttpRequests::GetAsync(server.Url("/empty-charset")));
  // An empty charset is kept as it was sent, and the text is then decoded as UTF-8.
  EXPECT_EQ(utf8->charset(), "");
  EXPECT_EQ(utf8->contentString(), "\xC3\xA9");
  auto bogus = Await(HttpRequests::GetAsync(server.Url("/bogus-charset")));
  // An unknown charset does not fail the request. The error appears when the text is asked for, so
  // the response itself can still be used.
  EXPECT_THROW(bogus->contentString(), engine::ArgumentError);
  auto chunked = Await(HttpRequests::GetAsync(server.Url("/chunked")));
  EXPECT_EQ(chunked->content()->size(), 5000u);
  EXPECT_EQ(chunked->contentLength(), -1);
}

TEST_F(HttpRequestsTest, PostBodiesAndContentTypes) {
  HttpTestServer server;
  server.Respond(200, "ok");
  // Headers passed by the caller take the place of the defaults. This map has no content type, so
  // the second request is sent without one.
  auto no_type = std::make_shared<HttpRequests::HeaderMap>();
  no_type->Set("X-Only", "1");
  Await(HttpRequests::PostAsync(server.Url("/a"), Bytes("k=v")));
  Await(HttpRequests::PostAsync(server.Url("/b"), Bytes("raw"), no_type));
  Await(HttpRequests::PostJsonAsync(server.Url("/c"), "{\"x\":2}"));
  // Each post is awaited before the next one starts, so the recorded order matches the order of
  // the calls.
  auto sent = server.Requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "k=v");
  EXPECT_EQ(sent[0].Header("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8");
  EXPECT_EQ(sent[1].body, "raw");
  EXPECT_FALSE(sent[1].Header("Content-Type").has_value());
  EXPECT_EQ(sent[1].Header("X-Only"), "1");
  EXPECT_EQ(sent[2].Header("Content-Type"), "application/json;charset=utf-8");
  EXPECT_EQ(sent[2].body, "{\"x\":2}");
  // Besides the transfer's own (Host, Accept, Content-Length) only the JSON content type.
  for (const auto& [name, value] : sent[2].headers) {
    EXPECT_TRUE(name == "Host" || name == "Accept" || name == "Content-Length" || name == "Content-Type") << name;
  }
}

TEST_F(HttpRequestsTest, RedirectsAreFollowed) {
  HttpTestServer server;
  server.SetHandler([&](const HttpTestRequest& r) {
    if (r.target == "/old") return HttpTestResponse(302, "", {{"Location", "/new"}});
    return HttpTestResponse(200, "moved here");
  });
  auto response = Await(HttpRequests::GetAsync(server.Url("/old")));
  EXPECT_EQ(response->statusCode(), 200);
  EXPECT_EQ(response->contentString(), "moved here");
  // The redirect costs a second request: one for "/old" and one for "/new". The caller sees the
  // final response alone.
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HttpRequestsTest, TimeOutGives408AfterTheDefault) {
  HttpTestServer server;
  server.SetMode(HttpTestServer::Mode::Hang);
  auto task = HttpRequests::GetAsync(server.Url("/slow"));
  // The two steps bracket the default of 8000 ms: at 7.9 seconds the task must still be open, at
  // 8.1 it must have finished.
  TickSeconds(7.9f);
  EXPECT_FALSE(task.IsCompleted());
  TickSeconds(0.2f);
  ASSERT_TRUE(task.IsCompleted());
  auto response = task.Result();
  EXPECT_EQ(response->statusCode(), 408);
  EXPECT_EQ(response->error(), "timeout in 8000 ms");
  EXPECT_TRUE(response->headers().empty());
  // The content is absent, not empty, because no response was received.
  EXPECT_FALSE(response->content().has_value());
}

TEST_F(HttpRequestsTest, TimeOutSettings) {
  HttpRequests r;
  r.url = "http://127.0.0.1:9/";
  r.timeout = -2;
  // An invalid time-out is thrown from SendAsync itself, so no task is handed out.
  EXPECT_THROW(r.SendAsync(), engine::ArgumentOutOfRangeError);
  r.timeout = 0;
  // Zero is valid and means that the time is already up: the task is complete on return, without
  // any ticking.
  auto zero = r.SendAsync();
  ASSERT_TRUE(zero.IsCompleted());
  EXPECT_EQ(zero.Result()->error(), "timeout in 0 ms");
}

TEST_F(HttpRequestsTest, FailuresWithoutAResponseGiveStatusZero) {
  HttpTestServer closed;
  // The URL is taken while the server is up and used after it has stopped, so nothing listens on
  // that port any more.
  const std::string refused = closed.Url("/x");
  closed.Stop();
  HttpTestServer server;
  server.SetHandler([](const HttpTestRequest&) {
    HttpTestResponse r(200, "abc");
    // The server promises 50 bytes but sends three. The shortfall must be reported as a failure,
    // not passed on as a short body.
    r.announced_length = 50;
    return r;
  });
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      {refused, "Cannot connect to destination host"},
      {server.Url("/short"), "The connection ended before the announced length was received"},
      {"ftp://127.0.0.1/file", "The URI prefix is not recognized."},
      {"not a url", "Invalid URI: The format of the URI could not be determined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto response = Await(HttpRequests::GetAsync(c.url));
    EXPECT_EQ(response->statusCode(), 0);
    EXPECT_EQ(response->error(), c.error);
    EXPECT_TRUE(response->headers().empty());
  }
  // The cap is static, so it is set after the table has run; the three-byte body above would
  // already exceed it. "too long" has eight bytes and is refused.
  HttpRequests::SetMaxBodyBytes(2);
  server.Respond(200, "too long");
  auto capped = Await(HttpRequests::GetAsync(server.Url("/cap")));
  EXPECT_EQ(capped->statusCode(), 0);
  EXPECT_EQ(capped->error(), "Response body exceeds the download limit of 2 bytes");
}

TEST_F(HttpRequestsTest, CallbackRunsOnceWithResponseOrError) {
  HttpTestServer server;
  server.Respond(500, "boom");
  std::vector<std::shared_ptr<AsyncResult>> results;
  HttpRequests::GetAsync(server.Url("/e"), [&](std::shared_ptr<AsyncResult> r) { results.push_back(r); });
  HttpRequests bad;
  bad.url = server.Url("/bad");
  bad.timeout = -5;
  // The task form throws for a negative time-out, whereas the callback form turns the same refusal
  // into a result with an exception and no response. It reports before the first request does,
  // although it was started second.
  bad.SendAsync([&](std::shared_ptr<AsyncResult> r) { results.push_back(r); });
  ASSERT_EQ(results.size(), 1u);  // the refused time-out reports at once
  EXPECT_TRUE(results[0]->hasError());
  EXPECT_FALSE(results[0]->response());
  ASSERT_TRUE(RunUntil([&] { return results.size() == 2; }));
  // More frames after both results have arrived, so that a repeated callback would show up in the
  // count.
  Tick(5);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[1]->hasError());  // the response's own error is the script's to read
  EXPECT_EQ(results[1]->response()->statusCode(), 500);
  EXPECT_TRUE(results[1]->response()->hasError());
  // With an empty callback there is nobody to report to, so this mistake is thrown directly.
  EXPECT_THROW(HttpRequests::GetAsync(server.Url(), HttpRequests::Callback{}), engine::ArgumentNullError);
}

TEST(AsyncResultTest, AggregateTextListsInnerMessages) {
  auto inner = std::make_exception_ptr(engine::Exception("socket gone"));
  // An aggregate prints its own heading and then each inner message followed by a line break,
  // while a plain exception prints its message alone.
  AsyncResult aggregate(std::make_exception_ptr(VK::Async::AggregateError(inner)));
  EXPECT_EQ(aggregate.error(), "One or more errors occurred.\nsocket gone\n");
  AsyncResult plain(inner);
  EXPECT_EQ(plain.error(), "socket gone");
  EXPECT_TRUE(plain.exception());
  auto timeout = Response::FromTimeout(1500);
  EXPECT_EQ(timeout->statusCode(), 408);
  EXPECT_EQ(timeout->error(), "timeout in 1500 ms");
  // hasError() on the result tells whether an exception was captured. A time-out response carries
  // its own error text but still counts as a delivered response.
  EXPECT_FALSE(AsyncResult(timeout).hasError());
}

}  // namespace
