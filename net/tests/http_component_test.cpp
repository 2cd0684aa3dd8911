/*
 * Drives the HTTP component through real transfers against an in-process test server, and checks
 * URL building and the handler pipeline without a network. A transfer advances while the test
 * ticks the engine, so each network test starts a request, pumps frames until a callback or
 * isDone() reports the end, and then compares the component's state with what the server recorded.
 * A few extra ticks follow where a late callback or a delayed destruction has to show itself.
 * Several settings are static on the component and therefore reach beyond one instance.
 */
#include "net/http/http.h"

#include <gtest/gtest.h>

#include "net/tests/net_fixture.h"
#include "platform/engine/base/errors.h"
#include "platform/engine/objects/scene_object.h"
#include "platform/engine/testing/http_test_server.h"

namespace {

using namespace std::chrono_literals;
using engine::testing::HttpTestRequest;
using engine::testing::HttpTestResponse;
using engine::testing::HttpTestServer;

class HttpComponentTest : public net_testing::NetFixture {};

TEST_F(HttpComponentTest, FixUrlTable) {
  struct Case {
    const char* url;
    const char* plain;
    const char* forced;
  } cases[] = {
      {"example.test/a", "http://example.test/a", "https://example.test/a"},
      {"http://example.test", "http://example.test", "https://example.test"},
      {"https://example.test", "https://example.test", "https://example.test"},
      {"HTTP://example.test", "http://HTTP://example.test", "https://HTTP://example.test"},
      {"", "http://", "https://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // The switch is static, so both values are set explicitly for every row instead of relying on
    // what the previous row left behind.
    Http::setForceHttps(false);
    EXPECT_EQ(Http::FixUrl(c.url), c.plain);
    Http::setForceHttps(true);
    EXPECT_EQ(Http::FixUrl(c.url), c.forced);
  }
}

TEST_F(HttpComponentTest, CreateGetOnCompletedRunsOnceThenDestroysItsObject) {
  HttpTestServer server;
  server.Respond(200, "body text");
  int calls = 0;
  Http* seen = nullptr;
  bool has_error = true;
  std::string text, error = "unset";
  Http* http = Http::Create();
  // This reference lets the test observe the destruction: it must test false at the end, once
  // completion has removed the object.
  engine::Ref<engine::SceneObject> object(http->GetSceneObject());
  EXPECT_EQ(object->Name(), "Http");
  EXPECT_EQ(http->timeout(), 8);
  http->Get(server.Url("/x").substr(7))->OnCompleted(Http::Listener::Keyed(&calls, [&](Http* h) {
    ++calls;
    seen = h;
    has_error = h->hasError();
    error = h->error();
    text = h->responseText();
  }));
  EXPECT_EQ(calls, 0);  // never inside the send
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
  // These frames give a second callback the chance to appear and let the destruction take effect
  // before both are checked.
  Tick(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, http);
  EXPECT_FALSE(has_error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(text, "body text");
  EXPECT_FALSE(object);
}

TEST_F(HttpComponentTest, SendWhileRunningIsRefusedAndStatusIsNoError) {
  HttpTestServer server;
  server.Respond(404, "gone");
  auto* host = engine::SceneObject::Create("Host");
  Http* http = host->AddComponent<Http>();
  int calls = 0;
  http->OnCompleted(Http::Listener::Keyed(&calls, [&](Http*) { ++calls; }));
  http->Get(server.Url("/one"));
  // The first request is still running, so this one is logged and dropped rather than queued. The
  // server therefore sees one request, and the 404 read below belongs to "/one".
  http->Get(server.Url("/two"));
  ExpectLog(engine::LogType::Error, "http in progress!");
  ASSERT_TRUE(RunUntil([&] { return calls == 1; }));
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(http->responseCode(), 404);
  // For this component a status such as 404 is an ordinary result: hasError() stays false and the
  // code is read from responseCode().
  EXPECT_FALSE(http->hasError());
  EXPECT_EQ(http->responseText(), "gone");
  // DoNot: the component stays and its request can be sent again.
  Tick(2);
  ASSERT_NE(host->GetComponent<Http>(), nullptr);
  server.Respond(200, "again");
  // The listener added at the start is still registered, so the second completed request raises
  // the count from 1 to 2.
  http->Get(server.Url("/three"));
  ASSERT_TRUE(RunUntil([&] { return calls == 2; }));
  EXPECT_EQ(http->responseText(), "again");
}

TEST_F(HttpComponentTest, PostsDataFormAndContentType) {
  HttpTestServer server;
  server.Respond(200, "ok");
  auto* host = engine::SceneObject::Create("Host");
  Http* http = Http::Create(host);
  EXPECT_EQ(http->destroyMode(), Http::DestroyMode::OnlyComponent);
  // The body is given as UTF-8 and converted to the named encoding: the five bytes c3 a9 74 c3 a9
  // leave as the three bytes e9 74 e9.
  http->DontDestroyOnCompleted(true)->SetContentType("text/plain")->Post(server.Url("/p"), "\xC3\xA9t\xC3\xA9", "latin1");
  ASSERT_TRUE(RunUntil([&] { return http->isDone(); }));
  Tick(2);
  EXPECT_NE(host->GetComponent<Http>(), nullptr);  // kept whatever the destroy mode

  Http* form = Http::Create(host);
  // Form fields are joined in the order they were set and escaped, so "a b" and "2" become
  // name=a+b&n=2. No content type is set here, and the form type is sent.
  form->DontDestroyOnCompleted(true)->SetFormData("name", "a b")->SetFormData("n", "2")->SetHttpMode(Http::HttpMode::Post)->SetURL(server.Url("/f"))->Send();
  ASSERT_TRUE(RunUntil([&] { return form->isDone(); }));
  auto sent = server.Requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].body, "\xE9t\xE9");
  EXPECT_EQ(sent[0].Header("Content-Type"), "text/plain");
  EXPECT_EQ(sent[1].body, "name=a+b&n=2");
  EXPECT_EQ(sent[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  // Bad arguments are refused in the setters themselves, before a send: an unknown encoding, a
  // negative time-out and a line break in a header value.
  EXPECT_THROW(http->SetPostData("x", "no-such-encoding"), engine::ArgumentError);
  EXPECT_THROW(http->Timeout(-1), engine::ArgumentError);
  EXPECT_THROW(http->SetHeader("X", "a\nb"), engine::ArgumentError);
}

TEST_F(HttpComponentTest, NetworkErrorsAndValidatedHttps) {
  HttpTestServer tls(HttpTestServer::Options{.tls = true});
  tls.Respond(200, "secret");
  Http::setDisableHttpsCertValidate(true);  // kept, but validation stays on
  auto* host = engine::SceneObject::Create("Host");
  Http* http = host->AddComponent<Http>();
  http->Get(tls.Url("/s"));
  ASSERT_TRUE(RunUntil([&] { return http->isDone(); }));
  EXPECT_TRUE(http->hasError());
  EXPECT_NE(http->error().find("SSL"), std::string::npos) << http->error();
  // The connection fails while TLS is being set up, so the server never receives a request, and
  // "secret" is not delivered.
  EXPECT_EQ(tls.RequestCount(), 0u);

  HttpTestServer hang;
  hang.SetMode(HttpTestServer::Mode::Hang);
  Http* slow = host->AddComponent<Http>();
  // The time-out is in seconds here, so 1.2 seconds of ticking passes it while the server keeps
  // the request open.
  slow->Timeout(1)->Get(hang.Url("/h"));
  TickSeconds(1.2f);
  EXPECT_TRUE(slow->isDone());
  EXPECT_TRUE(slow->hasError());
  EXPECT_EQ(slow->error(), "Request timeout");
}

TEST_F(HttpComponentTest, DestroyWhileRunningDropsTheRequest) {
  HttpTestServer hang;
  hang.SetMode(HttpTestServer::Mode::Hang);
  int calls = 0;
  Http* http = Http::Create();
  http->Get(hang.Url("/h"))->OnCompleted(Http::Listener::Keyed(&calls, [&](Http*) { ++calls; }));
  Tick(2);
  // Destroying the object must both silence the listener and end the transfer; the running count
  // shows that no request is left behind without an owner.
  engine::Destroy(http->GetSceneObject());
  Tick(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine::WebRequest::RunningCount(), 0u);
}

TEST(HttpUrlTest, ToStringEscapesValues) {
  HttpURL url("example.test/q");
  // Values are escaped as they enter the query: the space becomes + and the ampersand %26, so
  // neither can split a parameter. Adding the same name twice is an error, not a replacement.
  url.Param("a", engine::Value("x y&z")).Param("b", engine::Value(2));
  EXPECT_EQ(url.ToString(), "http://example.test/q?a=x+y%26z&b=2");
  EXPECT_EQ(HttpURL("https://h/p").ToString(), "https://h/p");
  EXPECT_THROW(url.Param("a", engine::Value(1)), engine::ArgumentError);
}

TEST(HttpPiplineTest, AcceptWalksHandlersUntilNone) {
  HttpPipline pipeline;
  EXPECT_TRUE(pipeline.Accept(nullptr).IsNull());
  int calls = 0;
  // Returns 1 for a null input and the running call count otherwise, so the final value reveals
  // how far the chain got.
  auto give = HttpPipline::Handler::Keyed(&calls, [&](engine::Value v) {
    ++calls;
    return v.IsNull() ? engine::Value(1) : engine::Value(calls);
  });
  int none_key = 0;
  auto none = HttpPipline::Handler::Keyed(&none_key, [&](engine::Value) { return engine::Value(); });
  pipeline.AddHandler(give);
  pipeline.AddHandler(none);
  pipeline.AddHandler(give);
  // The first handler turns null into 1, the second returns null, and the walk stops there, so the
  // third handler is never reached and the count stays at 1.
  EXPECT_TRUE(pipeline.Accept(nullptr).IsNull());
  EXPECT_EQ(calls, 1);
  pipeline.RemoveHandler(none);
  // Without the null-returning handler both remaining entries run: the count goes to 2 on the null
  // input, then to 3, which is the value returned.
  EXPECT_EQ(pipeline.Accept(nullptr).ToString(), "3");
}

}  // namespace
